// The umbrella boss's phases on the shooting scene of the boss fixture:
// bullets by class, the phase now in the enemy list, and kills.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/boss/tarrow/tarrow.h"
#include "game/framework/bullet_base.h"
#include "game/framework/bullet_manager.h"
#include "game/stg/items.h"
#include "tests/game/boss/boss_fixture.h"

namespace tarrow_test {

class TarrowTest : public boss_test::BossTest {
protected:
    // A fresh game of this difficulty with empty lists.
    void play(const std::string& difficulty, const std::string& player = "FERRIN")
    {
        startGame(player, difficulty);
        g_enemyList->enemies.clear();
        g_enemyList->pending.clear();
        g_bulletManager->clearLayers();
        g_bulletManager->clearSubLayers();
        g_items->clear();
        for (auto& layer : g_effectManager->layers)
            layer.clear();
        scene->raining = false;
    }

    // Live bullets of one class over all bullet layers.
    template <class T>
    static std::vector<T*> bullets()
    {
        std::vector<T*> found;
        for (int n = 0; n < BulletManager::LAYER_COUNT; ++n) {
            for (const auto& bullet : *g_bulletManager->layer(n)) {
                if (auto* typed = dynamic_cast<T*>(bullet.get()); typed && !typed->dead)
                    found.push_back(typed);
            }
        }
        return found;
    }

    // The one phase of the enemy list, as P, or null.
    template <class P>
    static P* phase()
    {
        if (g_enemyList->enemies.size() != 1)
            return nullptr;
        return dynamic_cast<P*>(g_enemyList->enemies[0].get());
    }

    template <class I>
    static int itemsOf()
    {
        int n = 0;
        for (const auto& item : *g_items)
            n += dynamic_cast<I*>(item.get()) ? 1 : 0;
        return n;
    }

    // Steps until the phase's frame counter reads frame (at most limit steps).
    void runUntilFrame(const EnemyBase& phase, int frame, int limit = 5000)
    {
        for (int i = 0; i < limit && phase.frame != frame; ++i)
            runFrames(1);
    }

    // Starts the rain special over x.
    void rainOver(double x)
    {
        scene->raining = true;
        scene->rainCenterX = x;
        scene->rainWidth = 100.0;
    }
};

} // namespace tarrow_test
