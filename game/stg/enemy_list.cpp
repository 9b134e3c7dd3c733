#include "game/stg/enemy_list.h"

#include <utility>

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
