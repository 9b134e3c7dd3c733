/*
 * Gives fairies their shared drawing, facing and death burst, and flies the three stage-1
 * variants. The two swooping ones pass their own shoot to flySwoop, which moves, fires, checks the
 * field and ages in that order; the swinging one keeps the same order in its own update. Volleys
 * are chosen by difficulty index, partly from tables whose row order must match it. Shot down, a
 * fairy drops its items between beginBreak and finishBreak, and a false beginBreak means no drops.
 */
#include "game/enemy/fairy.h"

#include <cmath>

#include "game/enemy/zako_death_effects.h"
#include "game/enemy/zako_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"

// The parameter has been moved from by the time strips_ is built, hence this->colourName. It works
// because colourName is declared before strips_ and so is initialised first.
Fairy::Fairy(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : ZakoBase(x, y, hp, glowColour, 8.0, 20.0, 1.0 * 1.5)
    , colourName(std::move(colourName))
    , strips_(this->colourName + "_FAIRY_")
{
}

namespace {

// The side of the fairy's square sprite.
constexpr double FAIRY_SIZE = 32.0;

} // namespace

void Fairy::drawOwn()
{
    static const std::string texture = "FAIRY";
    drawBody(FAIRY_SIZE, 0.0, strips_.key(movingLeft, movingRight, animFrame), texture);
}

double Fairy::ownReach() const
{
    return bodyReach(FAIRY_SIZE);
}

void Fairy::animate()
{
    stepTurningAnimation(animFrame, movingLeft, movingRight, leftSteps, rightSteps);
}

void Fairy::breakWithoutDrops()
{
    breakQuietly();
}

void Fairy::spawnDeathEffects()
{
    spawnStandardDeathBurst(x, y, colourName);
}

// Only the left flag is set; movingRight stays as it was, so a fairy that turns in flight has to
// clear the other side itself.
void Fairy::faceLeft()
{
    movingLeft = true;
    leftSteps = 2;
}

void Fairy::faceRight()
{
    movingRight = true;
    rightSteps = 2;
}

namespace {

// The swoop of the first two stage-1 fairies: in from a side, down past the
// control point and out over the far side, 60 pixels above the spawn.
void swoop(double& x, double& y, std::int32_t frame, double startX, double startY, bool dipNearStart)
{
    // t reaches 1 at frame 180, 16 pixels outside the far edge. flySwoop allows 240 frames, so t
    // can go past 1 while the fairy is still inside the zako field.
    const double t = frame / 180.0;
    const bool fromLeft = startX < SCREEN_CENTER_X;
    const double endX = fromLeft ? STG_RIGHT + 16.0 : STG_LEFT - 16.0;
    const double nearX = fromLeft ? STG_LEFT + 96.0 : STG_RIGHT - 96.0;
    const double farX = fromLeft ? STG_RIGHT - 96.0 : STG_LEFT + 96.0;
    const double controlX = dipNearStart ? nearX : farX;
    x = bezier2(startX, controlX, endX, t);
    y = bezier2(startY, startY + 150.0, startY - 60.0, t);
}

// Returns 0 for a difficulty without interval shots, which both shoot methods treat as no shot.
// This also keeps them from taking a remainder by 0.
std::int32_t drawSwoopInterval(int difficulty)
{
    if (difficulty == 2)
        return getRandomInt(80, 100);
    if (difficulty == 3 || difficulty == 4)
        return getRandomInt(25, 35);
    return 0;
}

// The second swooping fairy's laser, one row per difficulty: at a fixed
// frame (fixedFrame) or leadFrames before the end of each drawn interval.
struct SwoopLaser {
    // -1 selects the interval rule instead of a fixed frame.
    int fixedFrame;
    // 0 together with fixedFrame -1 means the row fires no laser.
    int leadFrames;
    double speed;
    double length;
};
constexpr SwoopLaser SWOOP_LASERS[] = {
    {-1, 0, 0.0, 0.0},
    {90, 0, 3.0, 0.5},
    {-1, 45, 4.0, 0.5},
    {-1, 1, 5.0, 0.5},
    {-1, 1, 10.0, 1.5},
};

// The swinging fairy's aimed bullets; no period, no shot.
struct SwingShot {
    int period;
    double limit;
    const char* colour;
};
constexpr SwingShot SWING_SHOTS[] = {
    {0, 0.0, nullptr},
    {0, 0.0, nullptr},
    {45, 3.0, "GREEN"},
    {15, 4.0, "GREEN"},
    {5, 5.0, "RED"},
};

} // namespace

// Called from the variants' initialiser lists, where the Fairy part is already complete, so
// setting its flags there holds.
std::int32_t Fairy::startSwoop(bool toRight)
{
    if (toRight)
        faceRight();
    else
        faceLeft();
    return drawSwoopInterval(getDifficultyIndex());
}

void Fairy::flySwoop(double startX, double startY, bool dipNearStart, const std::function<void()>& shoot)
{
    swoop(x, y, frame, startX, startY, dipNearStart);
    shoot();
    if (outsideZakoField(x, y))
        dead = true;
    advanceFrame();
    // Checked after advanceFrame, whereas shoot sees the frame number from before it.
    if (frame == 240)
        dead = true;
}

// Defined here and not in the header, so the variants that use it have to live beside it.
template <class Item>
void Fairy::breakIntoRing(int outsideRain, int inRain)
{
    if (!beginBreak())
        return;
    const int start = getRandomInt(0, 360);
    const int n = isInRainArea() ? inRain : outsideRain;
    const double step = ringStep(n);
    for (int i = 0; i < n; ++i) {
        const double a = (i * step + start) * DEG_TO_RAD;
        dropItem<Item>(x + std::cos(a) * 20.0, y + std::sin(a) * 20.0);
    }
    finishBreak();
}

Fairy1_1::Fairy1_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool toRight, bool dipNearStart)
    : Fairy(x, y, hp, std::move(colourName), glowColour)
    , startX(x)
    , startY(y)
    , dipNearStart(dipNearStart)
    , shotInterval(startSwoop(toRight))
{
}

void Fairy1_1::update()
{
    flySwoop(startX, startY, dipNearStart, [this] { shoot(); });
}

void Fairy1_1::shoot()
{
    const int difficulty = getDifficultyIndex();
    // The remainder is taken of the fairy's whole age, not of the time since the last shot, so
    // real gaps differ from the drawn interval. Interval 30 fires at frame 29; if 25 is drawn
    // next, the following shot comes at frame 49, after 20 frames.
    if (difficulty < 2 || shotInterval <= 0 || frame % shotInterval != shotInterval - 1)
        return;
    playZakoSE("SHOT");
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.speed = 0.0;
    shot.speedLimit = 6.0;
    shot.angle = 90.0;
    shot.kind = "WATER";
    // The top difficulty drops two bullets from one point; blue has twice the acceleration, so the
    // pair draws apart as it falls.
    if (difficulty == 4) {
        shot.colour = "BLUE";
        shot.accel = 0.05f;
        fireAccelShot(shot, 0);
        shot.colour = "LBLUE";
        shot.accel = 0.025f;
        fireAccelShot(shot, 1);
    } else {
        shot.colour = "LBLUE";
        shot.accel = 0.025f;
        fireAccelShot(shot, 0);
    }
    shotInterval = drawSwoopInterval(difficulty);
}

void Fairy1_1::onBreak()
{
    breakIntoRing<ItemScore>(3, 6);
}

Fairy1_2::Fairy1_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool toRight, bool dipNearStart)
    : Fairy(x, y, hp, std::move(colourName), glowColour)
    , startX(x)
    , startY(y)
    , dipNearStart(dipNearStart)
    , shotInterval(startSwoop(toRight))
{
}

void Fairy1_2::update()
{
    flySwoop(startX, startY, dipNearStart, [this] { shoot(); });
}

void Fairy1_2::shoot()
{
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    const SwoopLaser& volley = SWOOP_LASERS[difficulty];
    // A fixed frame fires once. Otherwise the laser comes leadFrames before the interval ends:
    // interval 90 with lead 45 fires when frame % 90 is 45.
    if (volley.fixedFrame >= 0) {
        if (frame != volley.fixedFrame)
            return;
    } else if (volley.leadFrames == 0 || shotInterval <= 0
        || frame % shotInterval != shotInterval - volley.leadFrames) {
        return;
    }
    playZakoSE("SHOOT_LASER");
    ZakoShootLaser laser;
    laser.x = x;
    laser.y = y;
    laser.speed = volley.speed;
    laser.angle = getAngleToPlayer(x, y);
    laser.colour = "WHITE";
    laser.widthScale = 0.75;
    laser.lengthScale = volley.length;
    laser.hitWidthFactor = 0.5;
    laser.grazeWidthFactor = 6.0;
    fireShootLaser(laser);
    if (volley.fixedFrame < 0)
        shotInterval = drawSwoopInterval(difficulty);
}

void Fairy1_2::onBreak()
{
    breakIntoRing<ItemRain>(10, 20);
}

Fairy1_3::Fairy1_3(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool swingLeftFirst)
    : Fairy(x, y, hp, std::move(colourName), glowColour)
    , swingLeftFirst(swingLeftFirst)
    , startX(x)
{
    if (swingLeftFirst)
        faceLeft();
    else
        faceRight();
}

void Fairy1_3::update()
{
    move();
    shoot();
    if (outsideZakoField(x, y))
        dead = true;
    advanceFrame();
    if (y > 496.0)
        dead = true;
}

void Fairy1_3::move()
{
    y += 1.0;
    // Half a degree per frame: 30 pixels out at frame 180 and back at startX at frame 360. x is
    // rebuilt from startX each time, so no error builds up.
    const double s = 30.0 * std::sin(frame * 0.5 * DEG_TO_RAD);
    x = swingLeftFirst ? startX - s : startX + s;
    // At the first outer point it turns back, and keeps facing that way.
    if (frame % 360 == 180) {
        movingLeft = !swingLeftFirst;
        movingRight = swingLeftFirst;
    }
}

void Fairy1_3::shoot()
{
    if (y >= STG_CENTER_Y + 120.0)
        return;
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    const SwingShot& volley = SWING_SHOTS[difficulty];
    // Fires on the last frame of each period: period 45 gives frames 44, 89 and so on.
    if (volley.period == 0 || frame % volley.period != volley.period - 1)
        return;
    playZakoSE("SHOT");
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.speed = 8.0;
    shot.accel = -0.3f;
    // With negative acceleration the limit lies below the starting speed of 8, so it is the speed
    // at which the slowing ends.
    shot.speedLimit = volley.limit;
    shot.angle = getAngleToPlayer(x, y);
    shot.kind = "SYOU";
    shot.colour = volley.colour;
    shot.spin = 150.0;
    fireAccelShot(shot, 0);
}

void Fairy1_3::onBreak()
{
    if (!beginBreak())
        return;
    const int start = getRandomInt(0, 360);
    const int n = isInRainArea() ? 6 : 3;
    const double step = ringStep(n);
    for (int i = 0; i < n; ++i) {
        const double a = (i * step + start) * DEG_TO_RAD;
        dropItem<ItemScore>(x + std::cos(a) * 30.0, y + std::sin(a) * 30.0);
        // Rain items sit half a step after the score items, so the kinds alternate on one circle.
        // n counts each kind, which makes 6 items in all, or 12 in the rain.
        const double b = (i * step + start + step / 2.0) * DEG_TO_RAD;
        dropItem<ItemRain>(x + std::cos(b) * 30.0, y + std::sin(b) * 30.0);
    }
    finishBreak();
}
