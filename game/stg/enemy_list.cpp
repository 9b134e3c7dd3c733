#include "game/stg/enemy_list.h"

#include "game/enemy/enemy_base.h"
#include "game/enemy/zako_base.h"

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

void EnemyList::draw()
{
    // A zako draws its additive glow and then its own sprites over it, and
    // so changes blend state twice a zako. Zakos next to each other in the
    // list whose own sprites reach none of the later ones' glows draw all
    // their glows first and then all their own sprites: no pixel sees its
    // draws in another order, and the glows and the sprites each go to the
    // driver as one run.
    const QuadReach glowQuad = glowQuadReach();
    const auto drawRun = [this] {
        for (const RunMember& member : glowRun_)
            member.zako->drawGlow();
        for (const RunMember& member : glowRun_)
            member.zako->drawOwn();
        glowRun_.clear();
    };
    for (const auto& enemy : enemies) {
        auto* zako = dynamic_cast<ZakoBase*>(enemy.get());
        if (!zako) {
            drawRun();
            if (enemy)
                enemy->draw();
            continue;
        }
        const double glow = zako->glowReach(glowQuad);
        for (const RunMember& earlier : glowRun_) {
            // A pixel of room for rounding; a place that is not a number
            // is never apart.
            if (!(earlier.zako->pixelsTo(*zako) > earlier.ownReach + glow + 1.0)) {
                drawRun();
                break;
            }
        }
        glowRun_.push_back({zako, zako->ownReach()});
    }
    drawRun();
}
