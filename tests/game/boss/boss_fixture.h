// Test boss phases on the shooting scene of the stg fixture: an attack, a
// spell card and a successor, all of one small character class that counts
// what the framework asks of it.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/boss/boss.h"
#include "game/boss/boss_helpers.h"
#include "game/boss/spell_backs.h"
#include "game/boss/spell_cutins.h"
#include "game/framework/save_data.h"
#include "game/stg/stg_services.h"
#include "tests/game/stg/stg_fixture.h"
#include "tests/support/audio_files.h"

namespace boss_test {

// What the test phases did, shared by all of them.
struct PhaseCounts {
    int breaks = 0;
    int animations = 0;
    int successorsMade = 0;
    int successorUpdates = 0;
};
inline PhaseCounts* g_counts = nullptr;

class TestCharacter : public Boss {
public:
    using Boss::Boss;
    void draw() override {}
    void animate() override { ++g_counts->animations; }
};

// A bare phase for the operations of the base.
class TestCharacterProbe : public TestCharacter {
public:
    using TestCharacter::TestCharacter;
    void update() override { updateCommon(); }
    void onBreak() override
    {
        ++g_counts->breaks;
        dead = true;
    }
};

// Stands for the next phase; counts its updates.
class TestSuccessor : public TestCharacter {
public:
    TestSuccessor(double x, double y, int circleCounter, int bobCounter)
        : TestCharacter(x, y, bobCounter)
    {
        ++g_counts->successorsMade;
        startPhase(300, 20, 0, true, 1.0f, 1.0f, 1.0f, circleCounter);
    }
    void update() override
    {
        ++g_counts->successorUpdates;
        updateCommon();
    }
    void onBreak() override { dead = true; }
};

class TestAttack : public TestCharacter {
public:
    TestAttack(double x, double y, int circleCounter, int bobCounter, int hp = 100, int seconds = 30)
        : TestCharacter(x, y, bobCounter)
    {
        startPhase(hp, seconds, 1, false, 1.0f, 0.0f, 0.0f, circleCounter);
        addStgEffect(std::make_shared<EF_life_gauge>(this, 2, true), 4);
    }
    void update() override
    {
        spawnAura(1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f);
        updateCommon();
    }
    void onBreak() override
    {
        ++g_counts->breaks;
        if (g_bulletManager)
            g_bulletManager->cancelAll();
        dead = true;
        handOver<TestSuccessor>(*this);
    }
};

// A spell card declared at frames 90, 190 and 270, history slot base 10.
class TestSpell : public TestCharacter {
public:
    TestSpell(double x, double y, int circleCounter, int bobCounter, int seconds = 30)
        : TestCharacter(x, y, bobCounter)
    {
        setSpellBonus(2);
        startTicks = currentTime100ns();
        startPhase(500, seconds, 0, true, 0.0f, 0.0f, 1.0f, circleCounter);
    }
    void update() override
    {
        if (!spellActive) {
            if (frame == 90)
                declareSpellCard(std::make_shared<SpellBack_Tarrow>(), std::make_shared<EF_cutin_tarrow>(), 3);
            else if (frame == 190)
                showSpellHistory(slot);
            else if (frame == 270)
                activateSpellCard();
        }
        spawnAura(0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f);
        updateSpellCard();
    }
    void onBreak() override
    {
        ++g_counts->breaks;
        endSpellCard(slot);
    }

    int slot = spellSlotOf(10);
};

class BossTest : public stg_test::StgSceneTest {
protected:
    void SetUp() override
    {
        StgSceneTest::SetUp();
        g_counts = &counts;
        startGame("FERRIN", "HARD");
    }
    void TearDown() override
    {
        g_counts = nullptr;
        StgSceneTest::TearDown();
    }

    void startGame(const std::string& player, const std::string& difficulty)
    {
        setPlaySettings(player, difficulty);
        startGameQuietly();
    }

    // Registers silent sounds so that the test can see which were played.
    static void loadSounds(const std::vector<std::string>& names)
    {
        const auto wav = audio_test::makeWav(1, 44100, 16, audio_test::silence(0.05, 44100, 1));
        for (const std::string& name : names) {
            const std::string path = "se/" + name + ".wav";
            audio_test::writeFile(path, wav);
            g_audio->loadSE(name, path.data());
        }
    }
    static bool played(const std::string& name) { return g_audio->countSEVoices(name, true) > 0; }

    // The whole spell-history file.
    static std::vector<std::uint8_t> historyBytes()
    {
        finishSaveWrites();
        std::ifstream file("SAVEDATA/spell.svd", std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
    }
    static std::int32_t historyField(int character, int slot, int field)
    {
        const auto bytes = historyBytes();
        const std::size_t at = spellStatsOffset(character, slot) + 4 * static_cast<std::size_t>(field);
        if (at + 4 > bytes.size())
            return -1;
        return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
            static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    }

    // Effects of one class in a layer.
    template <class T>
    static std::vector<T*> effectsIn(int layer)
    {
        std::vector<T*> found;
        for (const auto& effect : g_effectManager->layers[static_cast<std::size_t>(layer)]) {
            if (auto* typed = dynamic_cast<T*>(effect.get()))
                found.push_back(typed);
        }
        return found;
    }

    // Puts a phase into the enemy list as a stage script does.
    template <class P>
    std::shared_ptr<P> spawn(std::shared_ptr<P> phase)
    {
        g_enemyList->enemies.push_back(phase);
        return phase;
    }

    PhaseCounts counts;
};

} // namespace boss_test
