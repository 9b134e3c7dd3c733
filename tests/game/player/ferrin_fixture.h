// The shooting scene with the real first character, a target enemy that
// only stands and keeps its hit points, and the sounds that the shots and
// bombs play loaded from silent files so that a test can count them.
#pragma once

#include <memory>
#include <string>

#include "game/enemy/enemy_base.h"
#include "game/player/ferrin.h"
#include "game/stg/enemy_list.h"
#include "tests/game/stg/stg_fixture.h"
#include "tests/support/audio_files.h"

namespace player_test {

// Starts a shooting scene with the default player and gives the tests a target enemy plus helpers
// that count shots, effects and sounds. TargetEnemy does nothing in its update, so its position
// and hit points change only from outside. FerrinTest builds on StgSceneTest: SetUp starts the
// game and loads the sounds, addEnemy puts targets into the global enemy list, and the counters
// read the global lists afterwards.
class TargetEnemy : public EnemyBase {
public:
    TargetEnemy(double atX, double atY, double radius, int hitPoints)
    {
        x = atX;
        y = atY;
        shotRadius = radius;
        bodyRadius = radius;
        hp = hitPoints;
        maxHp = hitPoints;
    }
    void update() override {}
    void draw() override {}
    void animate() override {}
    void breakWithoutDrops() override {}
    void onBreak() override { dead = true; }
};

class FerrinTest : public stg_test::StgSceneTest {
protected:
    void SetUp() override
    {
        StgSceneTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it must be checked
        // here before the scene is used.
        if (HasFatalFailure())
            return;
        // Set before the game starts, because ferrin() casts g_player without a check.
        stgFactories().player = defaultStgFactories().player;
        startGameQuietly();
        for (int key = 0; key < 10; ++key)
            releaseKey(key);
        const auto wav = audio_test::makeWav(1, 44100, 16, audio_test::silence(0.05, 44100, 1));
        for (const char* name : {"DAMAGE_NORMAL", "DAMAGE_CHANCE", "PLAYERSHOT_TALK", "BOMB", "BIG_NOISE", "PROTECT",
                 "BOSS_BREAK_MID", "BOSS_BREAK_FINAL"}) {
            const std::string path = std::string("se/") + name + ".wav";
            audio_test::writeFile(path, wav);
            g_audio->loadSE(name, path.data());
        }
    }

    PlayerFerrin& ferrin() { return *static_cast<PlayerFerrin*>(g_player.get()); }

    std::shared_ptr<TargetEnemy> addEnemy(double atX, double atY, double radius, int hitPoints)
    {
        auto enemy = std::make_shared<TargetEnemy>(atX, atY, radius, hitPoints);
        g_enemyList->enemies.push_back(enemy);
        return enemy;
    }

    template <class T>
    static int countShots()
    {
        int n = 0;
        // The pointer test adds 1 for a T or a class derived from it.
        for (const auto& shot : *g_playerShots)
            n += dynamic_cast<const T*>(shot.get()) != nullptr;
        return n;
    }

    template <class T>
    static int countEffects(int layer)
    {
        int n = 0;
        for (const auto& effect : g_effectManager->layers[static_cast<std::size_t>(layer)])
            n += dynamic_cast<const T*>(effect.get()) != nullptr;
        return n;
    }

    // The overwrite flag picks which voices are counted: the beam test passes false for its three
    // separate hit sounds.
    static std::size_t played(const std::string& name, bool overwrite = true)
    {
        return g_audio->countSEVoices(name, overwrite);
    }
};

} // namespace player_test
