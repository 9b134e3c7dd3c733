/*
 * Moves and draws Pomelin's two needles and tells the barrier lasers how to take them. Both kinds
 * test for a hit before they move, so the test uses the position reached in the previous update,
 * and both leave damage, sound and score to hitFirstEnemy. The small needle steers at a target
 * picked once in its constructor; the big one flies straight up.
 */
#include "game/player/pomelin_shots.h"

#include <cmath>
#include <memory>
#include <string>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/halde_shared.h"
#include "game/player/needle_sparks.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double kRadToDeg = 57.29577951;

void drawNeedle(double x, double y, double width, double height, double turn, const std::string& vertexBuffer,
    const std::string& texture)
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, width, height, 1.0, 1.0, turn);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", 1.0);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", vertexBuffer, texture);
    g_graphics->setBlendState("NOTHING");
}

// With barDamage 0 the lane bars let the needle pass, while the node line loses 2. The laser's
// angle comes in radians and is turned into degrees for the spark.
const BarrierStrike NEEDLE_STRIKE{"POMELIN", false, 0, 2, [](double x, double y, double laserAngle) {
    addStgEffect(std::make_shared<EF_pomelin_needle_hit>(x, y, 90.0 + kRadToDeg * laserAngle), 5);
}};
const BarrierStrike BIG_NEEDLE_STRIKE{"POMELIN", false, 0, 3,
    [](double x, double y, double) { addStgEffect(std::make_shared<EF_ferrin_needle_hit>(x, y), 5); }};

} // namespace

PomelinNeedle::PomelinNeedle(double x, double y)
    : PlayerShot(x, y)
{
    std::shared_ptr<EnemyBase> chosen;
    if (g_enemyList && !g_enemyList->enemies.empty())
        chosen = findShotTarget();
    // Without a target the needle gets 270 degrees in radians, which is straight up because y
    // grows downwards.
    if (chosen)
        target = EnemyLink<EnemyBase>(chosen.get());
    else
        angle = 4.71238911;
}

void PomelinNeedle::hitEnemies()
{
    const double sparkAngle = angle * kRadToDeg + 90.0;
    hitFirstEnemy(*this, damage, hitRadius, ShotHitSound::Overwrite, [sparkAngle](double hitX, double hitY) {
        addStgEffect(std::make_shared<EF_pomelin_needle_hit>(hitX, hitY, sparkAngle), 5);
    });
}

void PomelinNeedle::update()
{
    hitEnemies();
    // The heading is recomputed in each update, so the needle turns at once. When the target is
    // gone or dead, targetLost stays set: the needle keeps its last heading and seeks no new
    // enemy.
    if (!targetLost) {
        const EnemyBase* chased = target.get();
        if (chased && !chased->dead)
            angle = std::atan2(chased->y - y, chased->x - x);
        else
            targetLost = true;
    }
    x += std::cos(angle) * speed;
    y += std::sin(angle) * speed;
    if (x > 424.0 || x < 24.0 || y > 472.0 || y < -74.0)
        dead = true;
}

void PomelinNeedle::draw()
{
    drawNeedle(x, y, 36.0, 8.0, angle * kRadToDeg, "POME_NEEDLE_VB", "POME_NEEDLE");
}

PomelinNeedleBig::PomelinNeedleBig(double x, double y)
    : PlayerShot(x, y)
{
}

void PomelinNeedleBig::hitEnemies()
{
    hitFirstEnemy(*this, damage, hitRadius, ShotHitSound::Overwrite,
        [](double hitX, double hitY) { addStgEffect(std::make_shared<EF_ferrin_needle_hit>(hitX, hitY), 5); });
}

void PomelinNeedleBig::update()
{
    hitEnemies();
    y -= 20.0;
    // The top edge is the only one tested, as this needle moves only upwards. Fired from y = 388,
    // it ends on its 24th update, at -92.
    if (y < -74.0)
        dead = true;
}

void PomelinNeedleBig::draw()
{
    drawNeedle(x, y, 68.0, 16.0, -90.0, "POME_NEEDLE_BIG_VB", "POME_NEEDLE_BIG");
}

const BarrierStrike* PomelinNeedle::barrierStrike() const
{
    return &NEEDLE_STRIKE;
}

const BarrierStrike* PomelinNeedleBig::barrierStrike() const
{
    return &BIG_NEEDLE_STRIKE;
}
