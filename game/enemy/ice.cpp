/*
 * Drops ice crystals down the field at a slight random slant and decides what they release when
 * shot down. Looks, size and direction are settled in the constructors, after which update only
 * adds the same step each frame. onBreak may fire a ring of bullets, depending on height and
 * difficulty, and then drops rain items in either case.
 */
#include "game/enemy/ice.h"

#include <cmath>

#include "game/enemy/zako_death_effects.h"
#include "game/enemy/zako_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"
#include "game/stg/stg_scene.h"

// Sprite cell and rotation are drawn once here and stay for the crystal's life, since animate does
// nothing.
Ice::Ice(double x, double y, std::int32_t hp, std::int32_t glowColour)
    : ZakoBase(x, y, hp, glowColour, 8.0, 20.0, 3.0)
    , rotation(0.0)
{
    animFrame = getRandomInt(0, 3);
    rotation = getRandomInt(0, 360);
}

namespace {

// The side of the crystal's square sprite.
constexpr double ICE_SIZE = 64.0;

} // namespace

void Ice::drawOwn()
{
    static KeyStrip& cells = keyStrip("ICE_VB_");
    static const std::string texture = "ICE";
    drawBody(ICE_SIZE, rotation, cells[animFrame], texture);
}

double Ice::ownReach() const
{
    return bodyReach(ICE_SIZE);
}

void Ice::breakWithoutDrops()
{
    breakQuietly();
}

void Ice::spawnDeathEffects()
{
    spawnStandardDeathBurst(x, y, "BLUE");
}

Ice2_1::Ice2_1(double x, double y, std::int32_t hp, std::int32_t glowColour)
    : Ice(x, y, hp, glowColour)
{
    // glowScale shrinks by the same factor as scale, so the glow keeps its proportion to the
    // crystal; at full size it needs no change.
    const Difficulty difficulty = playDifficulty();
    if (difficulty == Difficulty::Easy) {
        scale = 0.5;
        glowScale *= 0.5;
    } else if (difficulty == Difficulty::Abyss) {
        scale = 1.0;
    } else {
        scale = 0.75;
        glowScale *= 0.75;
    }
    // 90 degrees is straight down, as y grows downward. At 80 degrees each update moves the
    // crystal about 0.69 pixels right and 3.94 down, so y rises at any drawn angle and the lower
    // limit in update is sure to be reached.
    travelAngle = getRandomInt(80, 100) * DEG_TO_RAD;
}

void Ice2_1::update()
{
    x += std::cos(travelAngle) * 4.0;
    y += std::sin(travelAngle) * 4.0;
    advanceFrame();
    if (y > 592.0)
        dead = true;
}

void Ice2_1::onBreak()
{
    if (!beginBreak())
        return;
    if (y < STG_CENTER_Y + 30.0) {
        int count = 0;
        float step = 0.0f;
        double limit = 0.0;
        double size = 1.0;
        // count times step has to make 360 for an even ring: 5 times 72, or 30 times 12. Other
        // indices leave count at 0 and fire nothing.
        switch (getDifficultyIndex()) {
        case 2:
            count = 5;
            step = 72.0f;
            limit = 4.0;
            break;
        case 3:
            count = 30;
            step = 12.0f;
            limit = 6.0;
            break;
        case 4:
            count = 30;
            step = 12.0f;
            limit = 8.0;
            size = 2.0;
            break;
        default:
            break;
        }
        if (count > 0) {
            // The aim is taken once, so bullet 0 heads for the player and the others keep even
            // gaps from it.
            const double aim = getAngleToPlayer(x, y);
            ZakoShot shot;
            shot.x = x;
            shot.y = y;
            shot.speed = 0.0;
            shot.accel = 0.05f;
            shot.speedLimit = limit;
            shot.kind = "ICE";
            shot.colour = "DBLUE";
            shot.scaleX = shot.scaleY = size;
            for (int i = 0; i < count; ++i) {
                shot.angle = aim + static_cast<double>(static_cast<float>(i) * step);
                fireAccelShot(shot, 0);
            }
        }
    }
    if (isInRainArea()) {
        dropItem<ItemRain>(x - 20.0, y);
        dropItem<ItemRain>(x + 20.0, y);
    } else {
        dropItem<ItemRain>(x, y);
    }
    finishBreak();
}
