/*
 * Walks the global enemy and item lists on behalf of shots and bombs, picking a target, striking
 * every vulnerable enemy or calling the items in; a missing list counts as empty.
 */
#include "game/player/halde_shared.h"

#include <vector>

#include "game/enemy/enemy_base.h"
#include "game/framework/globals.h"
#include "game/player/player_shot.h"
#include "game/stg/enemy_list.h"
#include "game/stg/item_base.h"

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

void damageEveryEnemy(int damage)
{
    if (!g_enemyList)
        return;
    // Works on a copy of the list, so that damage which adds or removes enemies cannot upset the
    // loop, and the copied pointers keep each enemy alive until it ends.
    const std::vector<std::shared_ptr<EnemyBase>> enemies = g_enemyList->enemies;
    for (const auto& enemy : enemies) {
        if (!enemy || enemy->dead || enemy->intangible)
            continue;
        damageEnemyByShot(*enemy, damage, ShotHitSound::Overwrite);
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
