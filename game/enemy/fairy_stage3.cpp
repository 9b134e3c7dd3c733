/*
 * Flies the three stage-3 fairies: one dives along a curve, one sinks and hovers in its own
 * column, one eases over to the player's. Each update moves first, then fires from the new
 * position, then advances the frame and ends the fairy at a fixed age. What is fired comes from a
 * table row picked by difficulty index, and a negative index returns before the lookup. A fairy
 * shot down drops pieces or a ring of items, depending on its glow colour and the rain.
 */
#include <cmath>

#include "game/enemy/fairy.h"
#include "game/enemy/zako_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/player/player.h"
#include "game/stg/items.h"

namespace {

// n bullets at base + 4 i, i = 0 .. n - 1 (the step in single precision).
void fireFan(ZakoShot shot, int n, double base, double speed)
{
    // shot is a copy, so the speed and angles set here do not reach the caller's template.
    shot.speed = speed;
    for (int i = 0; i < n; ++i) {
        shot.angle = base + static_cast<double>(4.0f * static_cast<float>(i));
        fireNormalShot(shot, 1);
    }
}

double playerX()
{
    return g_player ? g_player->x : 224.0;
}

// A ring of n items of radius 30 (12 inside the rain area), or nothing for
// a null maker; the start angle is drawn either way.
template <class Drop>
void dropRing(double x, double y, int n, Drop drop)
{
    const int start = getRandomInt(0, 360);
    const double step = ringStep(n);
    for (int i = 0; i < n; ++i) {
        const double a = (i * step + start) * DEG_TO_RAD;
        drop(x + std::cos(a) * 30.0, y + std::sin(a) * 30.0);
    }
}

struct Fan {
    int count;
    // Subtracted from the aim to centre the fan, which fireFan builds upward from its first
    // bullet. It is 2 * (count - 1) for the fans in use: 4 bullets with offset 6 fly at -6, -2, 2
    // and 6 degrees.
    double offset;
    double speed;
};

// The diving fairy's volley, one row per difficulty: two fans on each of
// `arms` arms 60 degrees apart, then a ring of ringCount light-blue bullets
// (none for a zero count).
struct DiveVolley {
    int volleyFrame;
    int arms;
    Fan fans[2];
    int ringCount;
    // ringCount times ringStep has to make 360 for a closed ring, as in 24 * 15 and 36 * 10.
    float ringStep;
    double ringTurn;
    double ringSpeed;
};
constexpr DiveVolley DIVE_VOLLEYS[] = {
    {91, 1, {{1, 0.0, 1.5}, {0, 0.0, 0.0}}, 0, 0.0f, 0.0, 0.0},
    {91, 1, {{3, 4.0, 1.5}, {0, 0.0, 0.0}}, 0, 0.0f, 0.0, 0.0},
    {61, 1, {{4, 6.0, 2.0}, {3, 4.0, 1.9f}}, 0, 0.0f, 0.0, 0.0},
    {61, 1, {{5, 8.0, 2.0}, {4, 6.0, 1.9f}}, 24, 15.0f, 0.0, 1.8f},
    {61, 6, {{6, 10.0, 2.5}, {5, 8.0, 2.4f}}, 36, 10.0f, 360.0, 2.3f},
};

// The column fairy's big bullets: on the frames first .. last that are a
// multiple of period, a green bullet (with a pink and an accelerating red
// one where set) down each column.
struct ColumnVolley {
    int first;
    int last;
    // Must not be 0, because the volley test takes the remainder without a guard. In frames 120 to
    // 180 a period of 22 fires at 132, 154 and 176, and 15 fires five times, from 120 to 180.
    int period;
    float volume;
    bool red;
    bool pink;
    int columns;
    double columnOffsets[2];
};
constexpr ColumnVolley COLUMN_VOLLEYS[] = {
    {150, 150, 1, 1.0f, false, false, 1, {0.0, 0.0}},
    {120, 180, 22, 1.0f, false, false, 1, {0.0, 0.0}},
    {120, 180, 22, 1.0f, false, true, 1, {0.0, 0.0}},
    {120, 180, 15, 0.5f, true, true, 1, {0.0, 0.0}},
    {120, 180, 15, 0.5f, true, true, 2, {24.0, -24.0}},
};

// The hunting fairy's sliding bullets: on the frames from .. before that are
// a multiple of period (none for no period), one per x step.
struct SlideVolley {
    int from;
    // Exclusive, unlike ColumnVolley::last: period 30 before 150 fires at 0, 30, 60, 90 and 120,
    // leaving frame 150 to the single dark-blue bullet.
    int before;
    int period;
    // At most 3, the size of xSteps.
    int count;
    double xSteps[3];
};
constexpr SlideVolley SLIDE_VOLLEYS[] = {
    {0, 0, 0, 0, {}},
    {45, 46, 1, 1, {2.0}},
    {0, 150, 35, 1, {2.0}},
    {0, 150, 30, 2, {0.5, 2.0}},
    {0, 150, 25, 3, {0.5, 2.0, 3.5}},
};

} // namespace

Fairy3_1::Fairy3_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool exitLeft)
    : Fairy(x, y, hp, std::move(colourName), glowColour)
    , startX(x)
    , exitLeft(exitLeft)
{
    if (exitLeft)
        faceLeft();
    else
        faceRight();
    // Runs after the base constructors and so replaces the radius they leave. In hitTestPlayer the
    // reach is then the player's hitRadius alone.
    bodyRadius = 0.0;
}

void Fairy3_1::update()
{
    move();
    shoot();
    if (outsideZakoField(x, y))
        dead = true;
    advanceFrame();
    if (frame == 180)
        dead = true;
}

void Fairy3_1::move()
{
    const double t = frame / 180.0;
    const double controlX = exitLeft ? STG_LEFT + 64.0 : STG_RIGHT - 64.0;
    const double endX = exitLeft ? STG_LEFT - 16.0 : STG_RIGHT + 16.0;
    x = bezier2(startX, controlX, endX, t);
    // The dive starts at y = 0 whatever y the fairy was spawned with; only the spawn x is kept.
    y = bezier2(0.0, STG_CENTER_Y, STG_CENTER_Y + 60.0, t);
}

void Fairy3_1::shoot()
{
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    const DiveVolley& volley = DIVE_VOLLEYS[difficulty];
    if (frame % 180 != volley.volleyFrame)
        return;
    playZakoSE("SHOT");
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.kind = "SYOU";
    shot.colour = "DBLUE";
    shot.spin = 150.0;
    // Aimed once, so all arms and the ring share one direction even if the volley is large: the
    // last row fires 6 * (6 + 5) + 36 = 102 bullets.
    const double a = getAngleToPlayer(x, y);
    for (int k = 0; k < volley.arms; ++k) {
        const double ak = a + 60.0 * k;
        // An unused second fan has count 0, and fireFan then fires nothing.
        for (const Fan& fan : volley.fans)
            fireFan(shot, fan.count, ak - fan.offset, fan.speed);
    }
    shot.colour = "LBLUE";
    shot.speed = volley.ringSpeed;
    for (int i = 0; i < volley.ringCount; ++i) {
        shot.angle = a + volley.ringTurn + static_cast<double>(volley.ringStep * static_cast<float>(i));
        fireNormalShot(shot, 1);
    }
}

void Fairy3_1::onBreak()
{
    if (!beginBreak())
        return;
    if (glowColour == 2) {
        // In the rain two pieces fall, set 20 pixels above and below the centre so that they do
        // not overlap exactly.
        if (isInRainArea()) {
            dropItem<ItemBombPiece>(x, y - 20.0);
            dropItem<ItemBombPiece>(x, y + 20.0);
        } else {
            dropItem<ItemBombPiece>(x, y);
        }
    } else {
        dropRing(x, y, isInRainArea() ? 12 : 6, [](double ix, double iy) { dropItem<ItemScore>(ix, iy); });
    }
    finishBreak();
}

Fairy3_2::Fairy3_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : Fairy(x, y, hp, std::move(colourName), glowColour)
    , startY(y)
{
}

void Fairy3_2::update()
{
    move();
    shoot();
    advanceFrame();
    if (frame == 300)
        dead = true;
}

void Fairy3_2::move()
{
    // From frame 120 to 179 neither branch runs, which is the hover. The second call subtracts 180
    // so that its step count starts at 0 again, and passing x as its own target keeps the column.
    if (frame < 120)
        moveTowardEased(x, y, frame, 240, x, startY + 180.0);
    else if (frame >= 180 && frame < 300)
        moveTowardEased(x, y, frame - 180, 240, x, startY - 90.0);
}

void Fairy3_2::shoot()
{
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    const ColumnVolley& volley = COLUMN_VOLLEYS[difficulty];
    if (frame < volley.first || frame > volley.last || frame % volley.period != 0)
        return;
    playZakoSE("SMALL_NOISE", volley.volume);
    ZakoShot shot;
    shot.y = y;
    shot.angle = 90.0;
    shot.kind = "OODAMA";
    shot.blend = 1;
    shot.spin = 150.0;
    // red (accelerating from rest), green, pink, each at column cx
    const auto fireColumn = [&](double cx, bool red, bool pink) {
        shot.x = cx;
        if (red) {
            // The red bullet works on a copy, so its acceleration and speed limit do not carry
            // over to the green and pink ones, which reuse shot.
            ZakoShot redShot = shot;
            redShot.colour = "RED";
            redShot.speed = 0.0;
            redShot.accel = 0.05f;
            redShot.speedLimit = 4.0;
            fireAccelShot(redShot, 0);
        }
        shot.colour = "GREEN";
        shot.speed = 1.5;
        fireNormalShot(shot, 0);
        if (pink) {
            shot.colour = "PINK";
            shot.speed = 0.75;
            fireNormalShot(shot, 0);
        }
    };
    for (int c = 0; c < volley.columns; ++c)
        fireColumn(x + volley.columnOffsets[c], volley.red, volley.pink);
}

void Fairy3_2::onBreak()
{
    if (!beginBreak())
        return;
    if (glowColour == 3) {
        if (isInRainArea()) {
            dropItem<ItemLifePiece>(x, y - 20.0);
            dropItem<ItemLifePiece>(x, y + 20.0);
        } else {
            dropItem<ItemLifePiece>(x, y);
        }
    } else {
        dropRing(x, y, isInRainArea() ? 12 : 6, [](double ix, double iy) { dropItem<ItemRain>(ix, iy); });
    }
    finishBreak();
}

// The player's column is read once, at spawn; the fairy does not follow later movement. With equal
// columns it faces right.
Fairy3_3::Fairy3_3(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : Fairy(x, y, hp, std::move(colourName), glowColour)
    , startX(x)
    , startY(y)
    , targetX(playerX())
{
    if (startX > targetX)
        faceLeft();
    else
        faceRight();
}

void Fairy3_3::update()
{
    move();
    shoot();
    advanceFrame();
    if (frame == 300)
        dead = true;
}

void Fairy3_3::move()
{
    if (frame < 120)
        moveTowardEased(x, y, frame, 240, targetX, startY + 180.0);
    else if (frame >= 180 && frame < 300)
        moveTowardEased(x, y, frame - 180, 240, startX, startY - 90.0);
    // Both sides are cleared for the hover, and this also prepares the turn at 180, since faceLeft
    // and faceRight leave the opposite flag alone.
    if (frame == 120) {
        movingLeft = movingRight = false;
        leftSteps = rightSteps = 0;
    } else if (frame == 180) {
        if (x > startX)
            faceLeft();
        else
            faceRight();
    }
}

void Fairy3_3::shoot()
{
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.angle = 90.0;
    shot.kind = "OODAMA";
    shot.blend = 1;
    shot.spin = 150.0;

    const SlideVolley& volley = SLIDE_VOLLEYS[difficulty];
    // period > 0 is tested first, so the row without a period never reaches the remainder.
    if (volley.period > 0 && frame >= volley.from && frame < volley.before && frame % volley.period == 0) {
        playZakoSE("SMALL_NOISE");
        ZakoShot slide = shot;
        slide.colour = "PURPLE";
        slide.speed = 0.0;
        slide.accel = 0.03f;
        slide.speedLimit = 2.5;
        for (int i = 0; i < volley.count; ++i)
            fireXHomingShot(slide, volley.xSteps[i], 0);
    }
    // Fired at any non-negative difficulty, with no table row behind it. slide was a copy, so shot
    // still has its default acceleration here.
    if (frame == 150) {
        playZakoSE("SMALL_NOISE");
        shot.colour = "DBLUE";
        shot.speed = 1.5;
        fireNormalShot(shot, 0);
    }
}

void Fairy3_3::onBreak()
{
    if (!beginBreak())
        return;
    // The colour is captured by value, so the lambda needs no access to the fairy. Glows other
    // than 0 and 1 drop nothing, though dropRing still draws its start angle.
    const int colour = glowColour;
    dropRing(x, y, isInRainArea() ? 12 : 6, [colour](double ix, double iy) {
        if (colour == 1)
            dropItem<ItemRain>(ix, iy);
        else if (colour == 0)
            dropItem<ItemScore>(ix, iy);
    });
    finishBreak();
}
