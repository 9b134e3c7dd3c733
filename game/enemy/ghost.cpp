/*
 * Runs two ghost flight patterns, one hovering about a fixed spot and one crossing the field. The
 * base class picks the sprite strip from the facing flags and animFrame. Each subclass moves,
 * shoots and then calls advanceFrame, so bullets leave from the new position and shoot sees the
 * same frame number as the move. When a ghost is shot down, onBreak hands out items between
 * beginBreak and finishBreak, and Ghost1_1 may answer with a bullet.
 */
#include "game/enemy/ghost.h"

#include <cmath>

#include "game/enemy/zako_death_effects.h"
#include "game/enemy/zako_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"

namespace {

// An item within 24 pixels of the ghost on both axes (dy drawn first).
template <class T>
void dropScattered(double x, double y)
{
    // Two separate statements fix the order of the random draws; written as arguments of one call,
    // their order would be unspecified.
    const int dy = getRandomInt(-24, 24);
    const int dx = getRandomInt(-24, 24);
    dropItem<T>(x + dx, y + dy);
}

// One piece, or two 20 pixels above and below inside the rain area.
template <class T>
void dropPieces(double x, double y, bool inRain)
{
    if (inRain) {
        dropItem<T>(x, y - 20.0);
        dropItem<T>(x, y + 20.0);
    } else {
        dropItem<T>(x, y);
    }
}

} // namespace

// strips_ is built from the member because the parameter of the same name has already been moved
// from. This works only while colourName is declared before strips_.
Ghost::Ghost(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : ZakoBase(x, y, hp, glowColour, 8.0, 20.0, 1.0 * 1.5)
    , colourName(std::move(colourName))
    , strips_(this->colourName + "_GHOST_")
{
}

namespace {

// The side of the ghost's square sprite.
constexpr double GHOST_SIZE = 32.0;

} // namespace

void Ghost::drawOwn()
{
    static const std::string texture = "GHOST";
    drawBody(GHOST_SIZE, 0.0, strips_.key(movingLeft, movingRight, animFrame), texture);
}

double Ghost::ownReach() const
{
    return bodyReach(GHOST_SIZE);
}

void Ghost::animate()
{
    animFrame = (animFrame + 1) % 8;
}

void Ghost::breakWithoutDrops()
{
    breakQuietly();
}

void Ghost::spawnDeathEffects()
{
    spawnStandardDeathBurst(x, y, colourName);
}

Ghost1_1::Ghost1_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : Ghost(x, y, hp, std::move(colourName), glowColour)
    , startX(x)
    , startY(y)
    , phase(0.0)
{
    scale = 1.25;
    phase = getRandomInt(0, 360);
}

void Ghost1_1::update()
{
    // Both waves are taken from the stored start, so errors don't add up. x turns 2 degrees a
    // frame and y 3, repeating after 180 and 120 frames; with phase 90, frame 0 puts the ghost 5
    // pixels right of and 5 below its start.
    x = startX + 5.0 * std::sin((static_cast<double>(static_cast<float>(frame) * 2.0f) + phase) * DEG_TO_RAD);
    y = startY + 5.0 * std::sin((static_cast<double>(static_cast<float>(frame) * 3.0f) + phase) * DEG_TO_RAD);
    shoot();
    advanceFrame();
    if (frame < 8) {
        scale -= 0.03125;
    } else if (frame > 300) {
        // From an alpha of 1.0 this fade takes 31 updates, and the ghost is intangible from the
        // first of them.
        alpha -= 0.033f;
        intangible = true;
    }
    if (alpha <= 0.0)
        dead = true;
}

void Ghost1_1::shoot()
{
    if (frame != 0 || getDifficultyIndex() != 4)
        return;
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.speed = 8.0;
    // accel is negative, so speedLimit lies below the starting speed: 8.0 falls toward 1.75.
    shot.accel = -0.3f;
    shot.speedLimit = 1.75;
    shot.kind = "SYOU";
    shot.colour = "PURPLE";
    shot.blend = 1;
    shot.spin = 150.0;
    for (int i = 0; i < 20; ++i) {
        shot.angle = getRandomInt(0, 360);
        fireAccelShot(shot, 0);
    }
}

void Ghost1_1::onBreak()
{
    // On false, nothing is dropped or fired and finishBreak is skipped as well.
    if (!beginBreak())
        return;
    const int n = isInRainArea() ? 6 : 3;
    for (int i = 0; i < n; ++i) {
        dropScattered<ItemScore>(x, y);
        dropScattered<ItemRain>(x, y);
    }
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.colour = "RED";
    shot.blend = 1;
    shot.spin = 150.0;
    switch (getDifficultyIndex()) {
    case 2:
        shot.kind = "TYUU";
        shot.speed = 1.25;
        break;
    case 3:
        shot.kind = "SHINREI";
        shot.speed = 1.0;
        break;
    case 4:
        shot.kind = "OODAMA";
        shot.speed = 0.75;
        break;
    default:
        break;
    }
    // Only indices 2 to 4 name a kind; on the others the ghost just leaves its items.
    if (!shot.kind.empty()) {
        shot.angle = getAngleToPlayer(x, y);
        fireNormalShot(shot, 0);
    }
    finishBreak();
}

Ghost1_2::Ghost1_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool movesLeft, double phase)
    : Ghost(x, y, hp, std::move(colourName), glowColour)
    , baseY(y)
    , phase(phase)
{
    if (movesLeft)
        movingLeft = true;
    else
        movingRight = true;
}

void Ghost1_2::update()
{
    x += movingLeft ? -2.0 : 2.0;
    // At 1.5 degrees a frame, 208 frames cover 312 degrees, a little less than one wave, while x
    // travels 416 pixels.
    y = baseY + 60.0 * std::sin((static_cast<double>(static_cast<float>(frame) * 1.5f) + phase) * DEG_TO_RAD);
    shoot();
    advanceFrame();
    if (frame == 208)
        dead = true;
}

void Ghost1_2::shoot()
{
    // Passes on frames 4, 9, 14 and so on, which at 2 pixels a frame spaces the trail 10 pixels
    // apart sideways.
    if (frame % 5 != 4)
        return;
    int life = 0;
    switch (getDifficultyIndex()) {
    case 0:
        life = 15;
        break;
    case 1:
        life = 30;
        break;
    case 2:
    case 3:
    case 4:
        life = 75;
        break;
    default:
        return;
    }
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.kind = "SYOU";
    shot.colour = "WHITE";
    shot.appearFrames = 0;
    shot.spin = 150.0;
    fireDeleteShot(shot, life, 0);
}

void Ghost1_2::onBreak()
{
    if (!beginBreak())
        return;
    const bool inRain = isInRainArea();
    // glowColour picks the reward: 3 gives life pieces, 2 bomb pieces, and other values 6 score
    // items, or 12 in the rain area.
    if (glowColour == 3) {
        dropPieces<ItemLifePiece>(x, y, inRain);
    } else if (glowColour == 2) {
        dropPieces<ItemBombPiece>(x, y, inRain);
    } else {
        const int n = inRain ? 12 : 6;
        for (int i = 0; i < n; ++i)
            dropScattered<ItemScore>(x, y);
    }
    finishBreak();
}
