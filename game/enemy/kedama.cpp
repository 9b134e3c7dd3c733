/*
 * Spins fur balls along a two-part curve through the field centre, firing fans of bullets at the
 * player on the way. Each update places the ball from its frame number, shoots from there and then
 * advances the frame, until frame 240 ends its life. The sprite's turn comes from the same frame
 * number plus a random start angle. When broken, a ball scatters a ring of items through
 * dropKedamaRing, which other enemies can call too.
 */
#include "game/enemy/kedama.h"

#include <cmath>

#include "game/enemy/zako_death_effects.h"
#include "game/enemy/zako_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"

// sprite_ only points at a string held by the key strip, so that strip has to outlive the ball.
// The lookup reads the member colourName, as the parameter has been moved from by then.
Kedama::Kedama(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : ZakoBase(x, y, hp, glowColour, 8.0, 20.0, 2.0 * 1.0)
    , colourName(std::move(colourName))
    , rotation(getRandomInt(0, 360))
    , sprite_(&keyStrip(this->colourName, "_KEDAMA_VB").prefix())
{
}

namespace {

// The side of the fur ball's square sprite.
constexpr double KEDAMA_SIZE = 32.0;

} // namespace

void Kedama::drawOwn()
{
    // 5 degrees a frame makes a full turn every 72 frames.
    const double angle = static_cast<double>(static_cast<float>(frame) * 5.0f) + rotation;
    static const std::string texture = "KEDAMA";
    drawBody(KEDAMA_SIZE, angle, *sprite_, texture);
}

double Kedama::ownReach() const
{
    return bodyReach(KEDAMA_SIZE);
}

void Kedama::breakWithoutDrops()
{
    breakQuietly();
}

void Kedama::spawnDeathEffects()
{
    spawnStandardDeathBurst(x, y, colourName);
}

void dropKedamaRing(double x, double y, std::int32_t glowColour, bool inRain)
{
    // A random start angle turns the whole ring, so the items, 20 pixels out, don't land in the
    // same pattern each time.
    const int start = getRandomInt(0, 360);
    const int n = inRain ? 12 : 6;
    const double step = ringStep(n);
    for (int i = 0; i < n; ++i) {
        const double a = (i * step + start) * DEG_TO_RAD;
        const double ix = x + 20.0 * std::cos(a);
        const double iy = y + 20.0 * std::sin(a);
        if (glowColour == 0)
            dropItem<ItemScore>(ix, iy);
        else
            dropItem<ItemRain>(ix, iy);
    }
}

Kedama2_1::Kedama2_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool exitLeft)
    : Kedama(x, y, hp, std::move(colourName), glowColour)
    , exitLeft(exitLeft)
    , startX(x)
    , startY(y)
{
}

void Kedama2_1::update()
{
    move();
    shoot();
    advanceFrame();
    // An equality test: it relies on frame passing through 240 exactly.
    if (frame == 240)
        dead = true;
}

void Kedama2_1::move()
{
    // Both legs meet at the centre: at frame 120 the second starts with t at 0. Their control
    // points lie on opposite sides of the centre at equal distance, so direction and speed carry
    // over without a kink.
    if (frame < 120) {
        const double t = frame / 120.0;
        const double controlX = exitLeft ? STG_CENTER_X + 60.0 : STG_CENTER_X - 60.0;
        x = bezier2(startX, controlX, STG_CENTER_X, t);
        y = bezier2(startY, STG_CENTER_Y - 60.0, STG_CENTER_Y, t);
    } else {
        const double t = (frame - 120) / 120.0;
        const double controlX = exitLeft ? STG_CENTER_X - 60.0 : STG_CENTER_X + 60.0;
        const double endX = exitLeft ? STG_LEFT - 16.0 : STG_RIGHT + 16.0;
        x = bezier2(STG_CENTER_X, controlX, endX, t);
        y = bezier2(STG_CENTER_Y, STG_CENTER_Y + 60.0, STG_CENTER_Y + 30.0, t);
    }
}

void Kedama2_1::shoot()
{
    int directions = 0;
    double first = 0.0;
    double step = 0.0;
    bool accelerating = true;
    // Offsets are symmetric about the aim. Two bullets pass either side of the player, for example
    // at -45 and +45 degrees, while fans of three or five send their middle one straight at the
    // player. Within 240 frames index 1 fires on 89 and 179, index 2 four times, and indices 3 and
    // 4 five times.
    switch (getDifficultyIndex()) {
    case 0:
        if (frame != 90)
            return;
        directions = 2;
        first = -45.0;
        step = 90.0;
        accelerating = false;
        break;
    case 1:
        if (frame % 90 != 89)
            return;
        directions = 2;
        first = -30.0;
        step = 60.0;
        accelerating = false;
        break;
    case 2:
        if (frame % 60 != 59)
            return;
        directions = 3;
        first = -30.0;
        step = 30.0;
        break;
    case 3:
    case 4:
        if (frame % 45 != 44)
            return;
        directions = 5;
        first = -60.0;
        step = 30.0;
        break;
    default:
        return;
    }
    playZakoSE("SHOT");
    const double aim = getAngleToPlayer(x, y);
    const bool twin = getDifficultyIndex() == 4;
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.kind = "DAEN";
    shot.colour = "YELLOW";
    for (int i = 0; i < directions; ++i) {
        shot.angle = (aim + first) + static_cast<double>(static_cast<float>(i) * static_cast<float>(step));
        if (!accelerating) {
            shot.speed = 1.0;
            fireNormalShot(shot, 0);
            continue;
        }
        shot.speed = 0.0;
        shot.accel = 0.03f;
        // Has to be set again on each pass, because the twin shot below leaves it at 1.0.
        shot.speedLimit = 2.5;
        fireAccelShot(shot, 0);
        // Index 4 fires a second bullet at the same angle with a lower limit, so it falls behind
        // the first.
        if (twin) {
            shot.speedLimit = 1.0;
            fireAccelShot(shot, 0);
        }
    }
}

void Kedama2_1::onBreak()
{
    if (!beginBreak())
        return;
    dropKedamaRing(x, y, glowColour, isInRainArea());
    finishBreak();
}
