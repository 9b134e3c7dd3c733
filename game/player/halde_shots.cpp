/*
 * Flies the two kinds of shot and shows their hits. A shot's update tests for enemies at its
 * present position first, then moves it and marks it dead once it leaves the window. The homing
 * shot picks its target in the constructor and steers in update; the star keeps the heading it was
 * given. Hits are passed to the shared hitFirstEnemy helper together with a callback that adds the
 * effect at the point of impact.
 */
#include "game/player/halde_shots.h"

#include <cmath>
#include <memory>

#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/halde_shared.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double kRadToDeg = 57.29577951;

// Where Halde's shots stop: the target window.
bool outsideShotWindow(double x, double y)
{
    // The edges themselves are still inside, matching the inclusive bounds of findShotTarget, so a
    // shot can reach any enemy that may be chosen as a target.
    return x > 424.0 || x < 24.0 || y > 472.0 || y < -74.0;
}

// These records live as long as the program; barrierStrike hands out their addresses, so callers
// have nothing to free.
const BarrierStrike HOMING_STRIKE{"HALDE", false, 0, 4,
    [](double x, double y, double) { addStgEffect(std::make_shared<EF_halde_shot_hit>(x, y), 5); }};
const BarrierStrike STAR_STRIKE{"HALDE", false, 0, 2,
    [](double x, double y, double) { addStrikeLights(x, y, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}); }};

} // namespace

void addHaldeStarHitLights(double x, double y)
{
    const float colours[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const auto& colour : colours) {
        const double angle = getRandomInt(0, 360);
        // Gives speeds from 2.0 to 6.0 in steps of 0.1.
        const double speed = static_cast<double>(static_cast<float>(getRandomInt(20, 60)) * 0.1f);
        addBreakLight(x, y, static_cast<float>(speed), static_cast<float>(angle), 0.875f, colour[0], colour[1],
            colour[2], 1.0f, 10, 5);
    }
}

// ---------------------------------------------------------------------------

HaldeStar::HaldeStar(double x, double y, float speed, double angle)
    : PlayerShot(x, y)
    , speed(static_cast<double>(speed))
    , angle(angle)
{
}

void HaldeStar::hitEnemies()
{
    // Several stars may hit in one frame: their quiet sounds play together.
    hitFirstEnemy(*this, damage, hitRadius, ShotHitSound::Quiet,
        [](double hitX, double hitY) { addHaldeStarHitLights(hitX, hitY); });
}

void HaldeStar::update()
{
    // The hit test comes before the move, so the star also gets a test at the very spot where it
    // was fired.
    hitEnemies();
    x += std::cos(angle) * speed;
    y += std::sin(angle) * speed;
    if (outsideShotWindow(x, y))
        dead = true;
    ++frame;
}

void HaldeStar::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    // The star turns 4 degrees a frame on top of its heading, which is converted from radians for
    // the draw.
    placeSprite2D(x, y, 128.0, 128.0, 0.1875, 0.1875,
        static_cast<double>(static_cast<float>(frame) * 4.0f) + angle * kRadToDeg);
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(1.0f, 0.0f, 1.0f, 0.75f), 0.5);
    g_graphics->setBlendState("ADD");
    drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "HALDE_STAR_VB", "HALDE_STAR");
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

HaldeHoming::HaldeHoming(double x, double y)
    : PlayerShot(x, y)
{
    std::shared_ptr<EnemyBase> chosen;
    if (g_enemyList && !g_enemyList->enemies.empty())
        chosen = findShotTarget();
    // Without a target the shot flies straight up: 4.712 radians is 270 degrees, and y grows
    // downwards.
    if (chosen)
        target = EnemyLink<EnemyBase>(chosen.get());
    else
        angle = 4.71238911;
}

void HaldeHoming::hitEnemies()
{
    hitFirstEnemy(*this, damage, hitRadius, ShotHitSound::Overwrite,
        [](double hitX, double hitY) { addStgEffect(std::make_shared<EF_halde_shot_hit>(hitX, hitY), 5); });
}

void HaldeHoming::update()
{
    hitEnemies();
    if (!targetLost) {
        const EnemyBase* chased = target.get();
        // The heading follows the target until it is gone or dead. The flag then latches, so the
        // shot flies on along its last heading and does not look for another enemy.
        if (chased && !chased->dead)
            angle = std::atan2(chased->y - y, chased->x - x);
        else
            targetLost = true;
    }
    x += std::cos(angle) * speed;
    y += std::sin(angle) * speed;
    // Raised after the move, so the first update leaves the shot in place. Ten updates cover 0.6
    // times the sum of 0 to 9, which is 27 pixels.
    speed += 0.6f;
    if (outsideShotWindow(x, y))
        dead = true;
}

void HaldeHoming::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    // The added 90 degrees fit an image that points up: a shot heading up, at 270 degrees, comes
    // to 360 and is drawn unturned.
    placeSprite2D(x, y, 12.0, 24.0, 1.0, 1.0, angle * kRadToDeg + 90.0);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.5);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "HALDE_SHOT_VB", "HALDE_SHOT");
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

EF_halde_shot_hit::EF_halde_shot_hit(double x, double y)
    : x(x)
    , y(y)
{
    angle = getRandomInt(0, 360);
    spinDirection = getRandomInt(0, 1);
}

void EF_halde_shot_hit::update()
{
    x += std::cos(angle) * speed;
    y += std::sin(angle) * speed;
    // The spark loses 0.2 a frame from 4.0, so it drifts about 42 pixels and comes to rest as its
    // 20 frames run out.
    speed = speed > 0.0 ? speed - 0.2f : 0.0;
    if (++frame >= 20)
        dead = true;
}

void EF_halde_shot_hit::draw()
{
    // Shrinks linearly from 0.25 and would be zero at frame 20, when update marks the spark dead.
    const double scale = 0.25 - static_cast<double>(static_cast<float>(frame) * 0.0125f);
    const double spin = static_cast<double>(static_cast<float>(frame) * (spinDirection == 1 ? -9.0f : 9.0f));
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 128.0, 128.0, scale, scale, angle + spin);
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(1.0f, 1.0f, 0.0f, 0.75f));
    g_graphics->setBlendState("ADD");
    drawSprite(1, "2D", "SIMPLE_COLOR", "CB_VERTEX_2D", "CB_PIXEL_COLOR", "HALDE_STAR_VB", "HALDE_STAR");
    g_graphics->setBlendState("NOTHING");
}

const BarrierStrike* HaldeStar::barrierStrike() const
{
    return &STAR_STRIKE;
}

const BarrierStrike* HaldeHoming::barrierStrike() const
{
    return &HOMING_STRIKE;
}
