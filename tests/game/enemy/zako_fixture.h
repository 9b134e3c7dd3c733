// A started shooting scene for zako tests: a recording player at a known
// spot, a seeded random engine, and helpers that count what zako leave.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "game/enemy/zako_base.h"
#include "game/framework/random.h"
#include "tests/game/stg/stg_fixture.h"

namespace zako_test {

// Puts a real shooting scene into a fixed state so that a zako's output can be counted. SetUp
// starts the game first, then seeds the random engine, parks the player and empties the item,
// bullet and effect lists, so whatever the start itself left behind cannot enter a count. The
// helpers read and clear the global managers directly, and step drives one enemy without running a
// frame of the scene.
class ZakoTest : public stg_test::StgSceneTest {
protected:
    void SetUp() override
    {
        StgSceneTest::SetUp();
        // A fatal failure inside the base SetUp returns from that function alone, so without this
        // check the lines below would go on to use a scene that may not exist.
        if (HasFatalFailure())
            return;
        startGameQuietly();
        // Seeding comes after the start, so random numbers drawn during the start do not shift the
        // sequence a test sees.
        g_random.seed(7);
        player()->x = 224.0;
        player()->y = 400.0;
        player()->hitRadius = 2.0;
        player()->state = 0;
        player()->invincibleTimer = 0;
        scene->raining = false;
        scene->rainTime = 0.0;
        g_items->clear();
        clearBullets();
        clearEffects();
    }

    void setDifficulty(const std::string& name) { scene->difficulty = difficultyFromName(name); }

    static void clearBullets()
    {
        for (int n = 0; n < 5; ++n)
            g_bulletManager->layer(n)->clear();
    }
    static void clearEffects()
    {
        for (auto& layer : g_effectManager->layers)
            layer.clear();
    }

    static std::size_t bulletsIn(int layer) { return g_bulletManager->layer(layer)->size(); }
    static std::size_t allBullets()
    {
        std::size_t n = 0;
        for (int layer = 0; layer < 5; ++layer)
            n += bulletsIn(layer);
        return n;
    }
    static std::size_t effectsIn(int layer) { return g_effectManager->layers[static_cast<std::size_t>(layer)].size(); }
    static std::size_t allEffects()
    {
        std::size_t n = 0;
        for (const auto& layer : g_effectManager->layers)
            n += layer.size();
        return n;
    }

    template <class T>
    static int itemsOf()
    {
        int n = 0;
        // The cast also matches classes derived from T, so asking for a base item type counts its
        // subtypes too.
        for (const auto& item : *g_items)
            n += dynamic_cast<const T*>(item.get()) != nullptr ? 1 : 0;
        return n;
    }

    // Updates the zako count times by itself, as the enemy pass would.
    static void step(EnemyBase& enemy, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            enemy.update();
    }
};

} // namespace zako_test
