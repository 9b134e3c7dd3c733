#include "game/stg/enemy_list.h"

#include "game/enemy/enemy_base.h"

EnemyList::EnemyList()
{
    enemies.reserve(ENEMY_RESERVE);
}

EnemyList::~EnemyList() = default;

void EnemyList::addLater(std::shared_ptr<EnemyBase> enemy)
{
    pending.push_back(std::move(enemy));
}

void EnemyList::commit()
{
    while (!pending.empty()) {
        enemies.push_back(std::move(pending.front()));
        pending.pop_front();
    }
}

void EnemyList::breakFlaggedEnemies()
{
    // Up to the size the walk began with; each enemy is held while it breaks.
    const std::size_t count = enemies.size();
    for (std::size_t i = 0; i < count && i < enemies.size(); ++i) {
        std::shared_ptr<EnemyBase> enemy = enemies[i];
        if (!enemy || !enemy->breakable || enemy->dead)
            continue;
        enemy->onBreak();
        enemy->dead = true;
    }
}
