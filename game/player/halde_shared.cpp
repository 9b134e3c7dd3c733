#include "game/player/halde_shared.h"

#include <vector>

#include "game/enemy/enemy_base.h"
#include "game/framework/effect.h"
#include "game/framework/globals.h"
#include "game/stg/enemy_list.h"
#include "game/stg/item_base.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

std::shared_ptr<EnemyBase> findShotTarget()
{
    if (!g_enemyList)
        return nullptr;
    const std::vector<std::shared_ptr<EnemyBase>> enemies = g_enemyList->enemies;
    for (const auto& enemy : enemies) {
        if (!enemy || enemy->intangible || enemy->dead)
            continue;
        if (enemy->x >= STG_LEFT - 8.0 && enemy->x <= STG_RIGHT + 8.0 && enemy->y >= -74.0 && enemy->y <= 472.0)
            return enemy;
    }
    return nullptr;
}

std::shared_ptr<EnemyBase> firstEnemyTouched(double x, double y, double hitRadius)
{
    if (!g_enemyList)
        return nullptr;
    const std::vector<std::shared_ptr<EnemyBase>> enemies = g_enemyList->enemies;
    for (const auto& enemy : enemies) {
        if (!enemy || enemy->dead || enemy->intangible)
            continue;
        const double reach = enemy->shotRadius + hitRadius;
        const double dx = x - enemy->x;
        const double dy = y - enemy->y;
        if (reach * reach > dx * dx + dy * dy)
            return enemy;
    }
    return nullptr;
}

std::string damageEnemy(EnemyBase& enemy, int damage)
{
    if (!enemy.damageImmune)
        enemy.hp -= damage;
    return static_cast<double>(enemy.maxHp) * 0.2 >= static_cast<double>(enemy.hp) ? "DAMAGE_CHANCE"
                                                                                   : "DAMAGE_NORMAL";
}

void damageEveryEnemy(int damage)
{
    if (!g_enemyList)
        return;
    const std::vector<std::shared_ptr<EnemyBase>> enemies = g_enemyList->enemies;
    for (const auto& enemy : enemies) {
        if (!enemy || enemy->dead || enemy->intangible)
            continue;
        playStgSE(damageEnemy(*enemy, damage));
        if (g_stgScene)
            g_stgScene->addScore(10);
    }
}

void callItemsIn()
{
    if (!g_items)
        return;
    for (const auto& item : *g_items) {
        if (!item)
            continue;
        item->autoCollected = true;
        item->state = 2;
    }
}

std::shared_ptr<Effect> makeBombBack(double, double, int, const std::string&)
{
    return nullptr;
}

std::shared_ptr<Effect> makeHitLight(double, double, double, double, float, float, float, float, float, int)
{
    return nullptr;
}

std::shared_ptr<Effect> makeUprightNeedleSpark(double, double)
{
    return nullptr;
}

std::shared_ptr<Effect> makeTurnedNeedleSpark(double, double, double)
{
    return nullptr;
}
