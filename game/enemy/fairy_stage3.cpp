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
    y = bezier2(0.0, STG_CENTER_Y, STG_CENTER_Y + 60.0, t);
}

void Fairy3_1::shoot()
{
    const int difficulty = zakoDifficultyIndex();
    if (difficulty < 0)
        return;
    const int volleyFrame = difficulty <= 1 ? 91 : 61;
    if (frame % 180 != volleyFrame)
        return;
    playZakoSE("SHOT");
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.kind = "SYOU";
    shot.colour = "DBLUE";
    shot.spin = 150.0;
    const double a = getAngleToPlayer(x, y);
    switch (difficulty) {
    case 0:
        fireFan(shot, 1, a, 1.5);
        break;
    case 1:
        fireFan(shot, 3, a - 4.0, 1.5);
        break;
    case 2:
        fireFan(shot, 4, a - 6.0, 2.0);
        fireFan(shot, 3, a - 4.0, 1.9f);
        break;
    case 3:
        fireFan(shot, 5, a - 8.0, 2.0);
        fireFan(shot, 4, a - 6.0, 1.9f);
        shot.colour = "LBLUE";
        shot.speed = 1.8f;
        for (int i = 0; i < 24; ++i) {
            shot.angle = a + static_cast<double>(15.0f * static_cast<float>(i));
            fireNormalShot(shot, 1);
        }
        break;
    default:
        for (int k = 0; k < 6; ++k) {
            const double ak = a + 60.0 * k;
            fireFan(shot, 6, ak - 10.0, 2.5);
            fireFan(shot, 5, ak - 8.0, 2.4f);
        }
        shot.colour = "LBLUE";
        shot.speed = 2.3f;
        for (int i = 0; i < 36; ++i) {
            shot.angle = a + 360.0 + static_cast<double>(10.0f * static_cast<float>(i));
            fireNormalShot(shot, 1);
        }
        break;
    }
}

void Fairy3_1::onBreak()
{
    if (!beginBreak())
        return;
    if (glowColour == 2) {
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
    if (frame < 120)
        moveTowardEased(x, y, frame, 240, x, startY + 180.0);
    else if (frame >= 180 && frame < 300)
        moveTowardEased(x, y, frame - 180, 240, x, startY - 90.0);
}

void Fairy3_2::shoot()
{
    const int difficulty = zakoDifficultyIndex();
    bool volley = false;
    switch (difficulty) {
    case 0:
        volley = frame == 150;
        break;
    case 1:
    case 2:
        volley = frame >= 120 && frame <= 180 && frame % 22 == 0;
        break;
    case 3:
    case 4:
        volley = frame >= 120 && frame <= 180 && frame % 15 == 0;
        break;
    default:
        break;
    }
    if (!volley)
        return;
    playZakoSE("SMALL_NOISE", difficulty >= 3 ? 0.5f : 1.0f);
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
    switch (difficulty) {
    case 0:
    case 1:
        fireColumn(x, false, false);
        break;
    case 2:
        fireColumn(x, false, true);
        break;
    case 3:
        fireColumn(x, true, true);
        break;
    default:
        fireColumn(x + 24.0, true, true);
        fireColumn(x - 24.0, true, true);
        break;
    }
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
    const int difficulty = zakoDifficultyIndex();
    if (difficulty < 0)
        return;
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.angle = 90.0;
    shot.kind = "OODAMA";
    shot.blend = 1;
    shot.spin = 150.0;

    bool homing = false;
    switch (difficulty) {
    case 1:
        homing = frame == 45;
        break;
    case 2:
        homing = frame < 150 && frame % 35 == 0;
        break;
    case 3:
        homing = frame < 150 && frame % 30 == 0;
        break;
    case 4:
        homing = frame < 150 && frame % 25 == 0;
        break;
    default:
        break;
    }
    if (homing) {
        playZakoSE("SMALL_NOISE");
        ZakoShot slide = shot;
        slide.colour = "PURPLE";
        slide.speed = 0.0;
        slide.accel = 0.03f;
        slide.speedLimit = 2.5;
        static const double steps[][3] = {{2.0}, {2.0}, {2.0}, {0.5, 2.0}, {0.5, 2.0, 3.5}};
        const int count = difficulty <= 2 ? 1 : difficulty == 3 ? 2 : 3;
        for (int i = 0; i < count; ++i)
            fireXHomingShot(slide, steps[difficulty][i], 0);
    }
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
    const int colour = glowColour;
    dropRing(x, y, isInRainArea() ? 12 : 6, [colour](double ix, double iy) {
        if (colour == 1)
            dropItem<ItemRain>(ix, iy);
        else if (colour == 0)
            dropItem<ItemScore>(ix, iy);
    });
    finishBreak();
}
