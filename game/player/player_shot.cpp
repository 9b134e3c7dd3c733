/*
 * Turns a shot's overlap with an enemy into damage, sound, score, a spark and the end of the shot,
 * and builds the light flecks for strikes. hitFirstEnemy picks the enemy and hands it to
 * damageEnemyByShot, which ends by adding the score. The global scene, enemy list, audio and
 * effect manager are each tested before use, so without one of them its part is skipped.
 */
#include "game/player/player_shot.h"

#include <array>
#include <memory>
#include <vector>

#include "game/enemy/enemy_base.h"
#include "game/enemy/zako_death_effects.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"

void addShotScore(int points)
{
    if (g_stgScene)
        g_stgScene->addScore(points);
}

void damageEnemyByShot(EnemyBase& enemy, int damage, ShotHitSound sound)
{
    if (!enemy.damageImmune)
        enemy.hp -= damage;
    // The sound is chosen after the damage: with maxHp 500, a hit from 104 down to 98 already
    // plays DAMAGE_CHANCE, since 98 is below 100. An immune enemy keeps its hp but still gives
    // sound and score.
    const char* name = static_cast<double>(enemy.maxHp) * 0.2 >= static_cast<double>(enemy.hp) ? "DAMAGE_CHANCE"
                                                                                                 : "DAMAGE_NORMAL";
    if (g_audio) {
        if (sound == ShotHitSound::Overwrite)
            g_audio->playSE_Overwrite(name, 1.0f, false);
        else
            g_audio->playSE(name, 0.3f, false);
    }
    addShotScore(10);
}

EnemyBase* hitFirstEnemy(PlayerShot& shot, int damage, double hitRadius, ShotHitSound sound,
    const std::function<void(double x, double y)>& spark)
{
    if (!g_enemyList)
        return nullptr;
    // The copy keeps every enemy alive while the rule runs.
    const std::vector<std::shared_ptr<EnemyBase>> snapshot = g_enemyList->enemies;
    for (const auto& enemy : snapshot) {
        if (!enemy || enemy->dead || enemy->intangible)
            continue;
        const double reach = enemy->shotRadius + hitRadius;
        const double dx = shot.x - enemy->x;
        const double dy = shot.y - enemy->y;
        // The strict test makes circles that merely touch a miss: reach 24 at distance 24 compares
        // 576 with 576.
        if (!(reach * reach > dx * dx + dy * dy))
            continue;
        damageEnemyByShot(*enemy, damage, sound);
        if (spark)
            spark(shot.x, shot.y);
        shot.dead = true;
        // The caller gets no ownership: once the snapshot is gone, the pointer is valid only while
        // something else, such as the enemy list, holds the enemy.
        return enemy.get();
    }
    return nullptr;
}

void addBreakLight(double x, double y, float speed, float angle, float scale, float red, float green, float blue,
    float alphaFactor, int lifeFrames, int layer)
{
    if (!g_effectManager)
        return;
    g_effectManager->add(std::make_shared<EF_break_light>(x, y, speed, angle, scale, std::array<float, 3>{red, green, blue},
                             alphaFactor, lifeFrames),
        layer);
}

void addStrikeLights(double x, double y, std::array<float, 3> first, std::array<float, 3> second)
{
    for (const std::array<float, 3>& colour : {first, second}) {
        const float angle = static_cast<float>(getRandomInt(0, 360));
        const float speed = static_cast<float>(20 + getRandomInt(0, 40)) * 0.1f;
        addBreakLight(x, y, speed, angle, 0.875f, colour[0], colour[1], colour[2], 1.0f, 10, 5);
    }
}
