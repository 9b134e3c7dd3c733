/*
 * Moves, fires and breaks large flower enemies whose actions are timed by a frame counter. An
 * update() moves the flower first, then shoots from the new place, then calls advanceFrame(), so a
 * flag raised by the movement already counts for that frame's shot. Volleys are read from tables
 * indexed by difficulty, and a negative index fires nothing. onBreak() goes on only when
 * beginBreak() returns true, and drops its items before it ends the flower.
 */
#include "game/enemy/sunflower.h"

#include <cmath>

#include "game/enemy/zako_death_effects.h"
#include "game/enemy/zako_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"

// The parameter is moved from before strips_ is built, so the prefix has to come from
// this->colourName. That works because the class declares colourName ahead of strips_, and members
// are initialised in declaration order.
Sunflower::Sunflower(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : ZakoBase(x, y, hp, glowColour, 16.0, 40.0, 3.0 * 1.0)
    , colourName(std::move(colourName))
    , strips_(this->colourName + "_")
{
}

namespace {

// The side of the sunflower's square sprite.
constexpr double SUNFLOWER_SIZE = 64.0;

} // namespace

void Sunflower::drawOwn()
{
    drawBody(SUNFLOWER_SIZE, 0.0, strips_.key(movingLeft, movingRight, animFrame), colourName);
}

// Uses the same side length as drawOwn(), so a change of sprite size has to reach both through
// SUNFLOWER_SIZE.
double Sunflower::ownReach() const
{
    return bodyReach(SUNFLOWER_SIZE);
}

void Sunflower::animate()
{
    stepTurningAnimation(animFrame, movingLeft, movingRight, leftSteps, rightSteps);
}

void Sunflower::breakWithoutDrops()
{
    breakQuietly();
}

void Sunflower::spawnDeathEffects()
{
    spawnSunflowerDeathBurst(x, y);
}

// Raises only the left flag. A right flag that is already set stays set, so a flower that turns
// round has to clear it first, as faceFront() does for both sides.
void Sunflower::faceLeft()
{
    movingLeft = true;
    leftSteps = 2;
}

void Sunflower::faceRight()
{
    movingRight = true;
    rightSteps = 2;
}

void Sunflower::faceFront()
{
    movingLeft = movingRight = false;
    leftSteps = rightSteps = 0;
}

template <class Piece>
void Sunflower::dropPieceAndRainRing()
{
    // The start angle is in whole degrees and is drawn before the branch, so one number is used up
    // whether or not the flower is in the rain area.
    const int start = getRandomInt(0, 360);
    int count = 15;
    if (isInRainArea()) {
        count = 30;
        dropItem<Piece>(x - 20.0, y);
        dropItem<Piece>(x + 20.0, y);
    } else {
        dropItem<Piece>(x, y);
    }
    const double step = ringStep(count);
    for (int i = 0; i < count; ++i) {
        const double a = (i * step + start) * DEG_TO_RAD;
        dropItem<ItemRain>(x + 40.0 * std::cos(a), y + 40.0 * std::sin(a));
    }
}

// The template body lives in this source file, so these two instantiations are what other source
// files can link against. A new piece type needs its own line here.
template void Sunflower::dropPieceAndRainRing<ItemBombPiece>();
template void Sunflower::dropPieceAndRainRing<ItemLifePiece>();

void Sunflower::cancelErasableBullets()
{
    if (g_bulletManager)
        g_bulletManager->cancelFlagged(true);
}

namespace {

// The eased slide of the sunflowers: sin(F x 1.5 degrees), F x 90 / 60 in
// single precision.
double slideEase(std::int32_t f)
{
    // At f = 0 the angle is 0 and at f = 60 it is 90 degrees, so the slide runs from 0 to 1. At f
    // = 480 it is 720 degrees, two full turns, so the same call starts again from 0 and a leaving
    // flower needs no frame offset.
    const float degrees = static_cast<float>(f) * 90.0f / 60.0f;
    return std::sin(degrees * DEG_TO_RAD) * std::sin(static_cast<double>(1.57079637f));
}

// The drifting sunflower's bell, one row per difficulty; no period, no bell.
struct BellVolley {
    int period;
    int phase;
    int count;
    double step;
    double radius;
};
// Count times step is 360 in each row that fires, for example 75 x 4.8, so the outline closes.
// Change the two together.
constexpr BellVolley BELLS[] = {
    {0, 0, 0, 0.0, 0.0},
    {90, 89, 45, 8.0, 60.0},
    {60, 0, 60, 6.0, 80.0},
    {60, 0, 75, 4.8f, 100.0},
    {43, 0, 90, 4.0, 125.0},
};

// The sweeping sunflower's star of lasers. Every so often (a nonzero
// longPeriod) one volley is of long, fast dark-blue lasers instead.
struct SweepVolley {
    int period;
    int phase;
    int count;
    double step;
    double speed;
    int longPeriod;
    int longPhase;
    double longSpeed;
    double longLength;
};
// A long volley replaces an ordinary one, so its frames must also be firing frames. In the fourth
// row 40, 140 and 240 all divide by 20, and in the last 130 and 430 divide by 10.
constexpr SweepVolley SWEEPS[] = {
    {90, 89, 5, 72.0, 2.5, 0, 0, 0.0, 0.0},
    {60, 0, 5, 72.0, 3.5, 0, 0, 0.0, 0.0},
    {30, 0, 9, 40.0, 4.5, 0, 0, 0.0, 0.0},
    {20, 0, 9, 40.0, 5.0, 100, 40, 7.0, 2.0},
    {10, 0, 9, 40.0, 6.0, 300, 130, 8.0, 3.0},
};

// The growing sunflower's rings. A ring is laid on every ringEvery-th firing
// frame up to ringLast; with k rings laid it holds countPer x (k + countBase)
// bullets at radius + radiusGrow x k. A nonzero fixedStep spaces the bullets
// by that many degrees, in single precision; otherwise they share the circle.
// A nonzero turn makes each ring turn on from the last and alternate pink.
struct RingVolley {
    int ringEvery;
    int ringLast;
    int countPer;
    int countBase;
    double radius;
    double radiusGrow;
    double wobble;
    double baseLimit;
    double limitFrequency;
    const char* colour;
    double fixedStep;
    double turn;
};
// The first two rows lay one ring, at firing frame 0. The third lays rings at 0, 30 and 60 with 30
// x (k + 4) = 120, 150 and 180 bullets at radii 60, 75 and 90. The last lays 13 rings, growing
// from 120 to 180 bullets.
constexpr RingVolley RINGS[] = {
    {1, 0, 90, 1, 90.0, 0.0, 10.0, 1.0, 0.0, "BLUE", 4.0, 0.0},
    {1, 0, 180, 1, 90.0, 0.0, 10.0, 1.0, 20.0, "BLUE", 2.0, 0.0},
    {30, 60, 30, 4, 60.0, 15.0, 10.0, 1.25, 20.0, "BLUE", 0.0, 12.5},
    {10, 60, 10, 12, 60.0, 15.0, 15.0, 1.5, 30.0, "BLUE", 0.0, 12.5},
    {5, 60, 5, 24, 60.0, 10.0, 15.0, 1.75, 40.0, "YELLOW", 0.0, 7.5},
};

} // namespace

Sunflower1_1::Sunflower1_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : Sunflower(x, y, hp, std::move(colourName), glowColour)
{
}

void Sunflower1_1::update()
{
    // The slide carries y from -16 to about 166. From frame 240 the flower sinks by 2 a frame, and
    // parked stays true because nothing here lowers it.
    if (frame < 60)
        y = -16.0 + 182.0 * slideEase(frame);
    else if (frame < 240)
        parked = true;
    else
        y += 2.0;
    shoot();
    if (outsideZakoField(x, y))
        dead = true;
    advanceFrame();
    if (y > 496.0)
        dead = true;
}

void Sunflower1_1::shoot()
{
    // laserPending is cleared after the first parked call, so the volley opens once, at frame 60,
    // even though parked stays true.
    if (!parked || !laserPending)
        return;
    static const int counts[] = {1, 2, 3, 4, 30};
    const int difficulty = getDifficultyIndex();
    const int n = difficulty < 0 ? 0 : counts[difficulty];
    if (n > 0) {
        // The n lasers are spread over 180 degrees, with the aim halfway between the first two.
        // For n = 4 the spacing is 45, giving -22.5, 22.5, 67.5 and 112.5 degrees from the player.
        // With n = 1 the single laser lies 90 degrees off the aim.
        const double spacing = static_cast<double>(360.0f / static_cast<float>(2 * n));
        const double half = spacing / 2.0;
        for (int i = 0; i < n; ++i) {
            ZakoSetLaser laser;
            laser.delayFrames = 30;
            laser.openFrames = 15;
            laser.holdFrames = 90;
            laser.closeFrames = 30;
            laser.x = x;
            laser.y = y;
            laser.angle = getAngleToPlayer(x, y) - half + i * spacing;
            laser.colour = "LBLUE";
            laser.widthScale = 0.5;
            laser.lengthScale = 3.5;
            laser.hitWidthFactor = 0.5;
            laser.grazeWidthFactor = 4.0;
            fireSetLaser(laser);
        }
    }
    laserPending = false;
}

void Sunflower1_1::onBreak()
{
    if (!beginBreak())
        return;
    int count = 22;
    if (isInRainArea()) {
        count = 44;
        dropItem<ItemLifePiece>(x - 20.0, y);
        dropItem<ItemLifePiece>(x + 20.0, y);
    } else {
        dropItem<ItemLifePiece>(x, y);
    }
    for (int i = 0; i < count; ++i) {
        // Each offset is drawn in its own statement because C++ does not fix the order in which
        // call arguments are evaluated. Drawing both inside the call could swap dx and dy between
        // compilers.
        const int dy = getRandomInt(-48, 48);
        const int dx = getRandomInt(-48, 48);
        dropItem<ItemRain>(x + dx, y + dy);
    }
    breakQuietly();
    cancelErasableBullets();
    dead = true;
}

Sunflower1_2::Sunflower1_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool faceRight, bool rising)
    : Sunflower(x, y, hp, std::move(colourName), glowColour)
    , rising(rising)
{
    // The parameter hides the method of the same name, so the call needs this->.
    if (faceRight)
        this->faceRight();
    else
        faceLeft();
}

void Sunflower1_2::update()
{
    // The turning flag also steers the flight: clearing movingRight would send the flower left,
    // not just change its picture.
    x += movingRight ? 1.5 : -1.5;
    y += rising ? -0.5 : 0.5;
    shoot();
    if (outsideZakoField(x, y))
        dead = true;
    advanceFrame();
    if (y > 496.0)
        dead = true;
}

void Sunflower1_2::shoot()
{
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    const BellVolley& bell = BELLS[difficulty];
    // The zero period is tested first, since the remainder by zero is undefined. A phase of 89
    // with period 90 waits until frame 89, while a phase of 0 rings on frame 0 as well.
    if (bell.period == 0 || frame % bell.period != bell.phase)
        return;
    playZakoSE("BELL");
    const double turn = static_cast<double>(-1.57079637f);
    ZakoShot shot;
    shot.speed = 0.0;
    shot.accel = 0.03f;
    shot.speedLimit = 3.0;
    shot.angle = 90.0;
    shot.kind = "WAKU";
    shot.colour = "LBLUE";
    shot.spin = 150.0;
    for (int i = 0; i < bell.count; ++i) {
        // A bell outline: the tip R above the flower, the mouth R/5 below.
        const double theta = static_cast<double>(static_cast<float>(i) * static_cast<float>(bell.step));
        // The divisor grows from 1 at theta 0 to 5 at 180 degrees and shrinks back the same way,
        // which keeps both sides alike. With radius 80, theta 90 gives 80 / 3.83, about 20.9
        // pixels to the right of the flower.
        const double r = bell.radius / (1.0 + 4.0 * std::sin(theta / 2.0 * DEG_TO_RAD));
        const double px = r * std::cos(theta * DEG_TO_RAD);
        const double py = r * std::sin(theta * DEG_TO_RAD);
        // Turning by -90 degrees maps (px, py) to about (py, -px), so the point at theta 0 lands
        // above the flower, as y grows downwards.
        shot.x = x + px * std::cos(turn) - py * std::sin(turn);
        shot.y = y + px * std::sin(turn) + py * std::cos(turn);
        fireAccelShot(shot, 1);
    }
}

void Sunflower1_2::onBreak()
{
    if (!beginBreak())
        return;
    dropPieceAndRainRing<ItemBombPiece>();
    finishBreak();
}

Sunflower2_1::Sunflower2_1(double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool fromRight)
    : Sunflower(0.0, y, hp, std::move(colourName), glowColour)
    , fromRight(fromRight)
{
    if (fromRight)
        faceLeft();
    else
        faceRight();
}

void Sunflower2_1::update()
{
    // Has to come before the field check: the constructor leaves x at 0, and the first move() puts
    // a flower from the right at 448.
    move();
    shoot();
    if (outsideZakoField(x, y))
        dead = true;
    advanceFrame();
    if (frame == 540)
        dead = true;
}

void Sunflower2_1::move()
{
    // From the right x goes from 448 to about 320, rests there, and returns to 448 from frame 480.
    // From the left it goes from 0 to about 128 and back. No branch writes x between frames 60 and
    // 479.
    if (frame < 60) {
        x = fromRight ? 448.0 - 128.0 * slideEase(frame) : 128.0 * slideEase(frame);
    } else if (frame >= 480) {
        firing = false;
        if (fromRight) {
            movingRight = true;
            x = 320.0 + 128.0 * slideEase(frame);
        } else {
            movingLeft = true;
            x = 128.0 - 128.0 * slideEase(frame);
        }
    }
    if (frame == 60) {
        faceFront();
    } else if (frame == 120) {
        // The aim is taken once, at frame 120. Later stars turn on from this angle and do not
        // follow the player.
        firing = true;
        baseAngle = getAngleToPlayer(x, y) + 90.0;
    }
}

void Sunflower2_1::shoot()
{
    if (!firing)
        return;
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    const SweepVolley& sweep = SWEEPS[difficulty];
    if (frame % sweep.period != sweep.phase)
        return;
    ZakoShootLaser laser;
    if (sweep.longPeriod > 0 && frame % sweep.longPeriod == sweep.longPhase) {
        laser.colour = "DBLUE";
        laser.speed = sweep.longSpeed;
        laser.lengthScale = sweep.longLength;
    } else {
        laser.colour = "PURPLE";
        laser.speed = sweep.speed;
        laser.lengthScale = 0.2;
    }
    playZakoSE("SHOOT_LASER");
    laser.x = x;
    laser.y = y;
    laser.widthScale = 0.75;
    laser.hitWidthFactor = 0.5;
    laser.grazeWidthFactor = 6.0;
    for (int i = 0; i < sweep.count; ++i) {
        laser.angle = static_cast<double>(static_cast<float>(i) * static_cast<float>(sweep.step)) + baseAngle;
        fireShootLaser(laser);
    }
    // Reached only on frames that fire, so the turn is 27.5 degrees per volley and not per frame.
    baseAngle -= 27.5;
}

void Sunflower2_1::onBreak()
{
    if (!beginBreak())
        return;
    dropPieceAndRainRing<ItemLifePiece>();
    breakQuietly();
    cancelErasableBullets();
    dead = true;
}

Sunflower2_2::Sunflower2_2(double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool fromRight)
    : Sunflower(0.0, y, hp, std::move(colourName), glowColour)
    , fromRight(fromRight)
    , baseY(y)
{
    if (fromRight)
        faceLeft();
    else
        faceRight();
    scale = 0.0;
    alpha = 0.0;
}

void Sunflower2_2::update()
{
    move();
    shoot();
    if (outsideZakoField(x, y))
        dead = true;
    advanceFrame();
    if (frame == 540)
        dead = true;
    // Keeps the glow in proportion to the body while move() grows and shrinks it.
    glowScale = scale * 3.0;
}

void Sunflower2_2::move()
{
    static const double reach = std::sqrt(9316.0);
    // Cleared on each call and raised again while the flower grows or shrinks, so it can be hit
    // only from frame 60 to 479.
    intangible = false;
    if (frame < 60) {
        intangible = true;
        // Sixty steps of 0.016 bring alpha and scale to about 0.96, not 1. The way out takes off
        // the same amount in sixty steps, so both end near 0.
        alpha += 0.016f;
        scale += 0.016f;
        const double r = reach * slideEase(frame);
        x = fromRight ? STG_CENTER_X - r : STG_CENTER_X + r;
        y = baseY + r;
    } else if (frame >= 480) {
        alpha -= 0.016f;
        scale -= 0.016f;
        intangible = true;
        firing = false;
        // Adding 360 frames shifts the sine to its falling half: frame 480 gives 1260 degrees,
        // where it is 0, and it nears -1 by frame 540. So r runs from 0 to about -96.5, which
        // moves the flower back towards the middle and up.
        const double r = reach * slideEase(frame + 360);
        if (fromRight) {
            movingRight = true;
            x = 128.0 - r;
        } else {
            movingLeft = true;
            x = 320.0 + r;
        }
        y = baseY + 100.0 + r;
    }
    if (frame == 60) {
        faceFront();
    } else if (frame == 120) {
        firing = true;
        baseAngle = getAngleToPlayer(x, y) + 45.0;
    }
}

void Sunflower2_2::shoot()
{
    if (!firing)
        return;
    const int difficulty = getDifficultyIndex();
    // Counts firing frames from 0, apart from the flower's own frame, so the ring table does not
    // depend on firing starting at frame 120.
    const int t = fireFrames++;
    if (difficulty < 0)
        return;
    const RingVolley& ring = RINGS[difficulty];
    if (t > ring.ringLast || t % ring.ringEvery != 0)
        return;
    playZakoSE("SMALL_NOISE");
    const int k = ringCount;
    const int n = ring.countPer * (k + ring.countBase);
    const double radius = ring.radius + ring.radiusGrow * k;
    const double step = ring.fixedStep > 0.0 ? ring.fixedStep : 360.0 / n;
    ZakoShot shot;
    shot.speed = 0.0;
    shot.accel = 0.02f;
    shot.kind = "SYOU";
    shot.colour = ring.turn > 0.0 && pinkRing == 1 ? "PINK" : ring.colour;
    for (int i = 0; i < n; ++i) {
        const double offset = ring.fixedStep > 0.0
            ? static_cast<double>(static_cast<float>(i) * static_cast<float>(step))
            : i * step;
        const double a = offset + baseAngle;
        // The same push goes to x and y, so the ring bulges along one diagonal by up to 15 pixels
        // on each axis. A wobble of 10 makes ten waves round the circle.
        const double w = 15.0 * std::sin(ring.wobble * a * DEG_TO_RAD);
        shot.x = x + radius * std::cos(a * DEG_TO_RAD) + w;
        shot.y = y + radius * std::sin(a * DEG_TO_RAD) + w;
        shot.angle = a;
        // Bullets of one ring get different top speeds, which opens it into petals. In the second
        // row 180 bullets at 20 degrees each make ten waves, with limits from 0.25 to 1.75.
        const double petal = ring.limitFrequency > 0.0
            ? std::sin(static_cast<double>(static_cast<float>(i) * static_cast<float>(ring.limitFrequency)) * DEG_TO_RAD)
            : 0.0;
        shot.speedLimit = ring.baseLimit + 0.75 * petal;
        fireAccelShot(shot, 0);
    }
    if (ring.turn > 0.0) {
        baseAngle += ring.turn;
        pinkRing = 1 - pinkRing;
        ++ringCount;
    }
}

void Sunflower2_2::onBreak()
{
    if (!beginBreak())
        return;
    dropPieceAndRainRing<ItemLifePiece>();
    breakQuietly();
    cancelErasableBullets();
    dead = true;
}
