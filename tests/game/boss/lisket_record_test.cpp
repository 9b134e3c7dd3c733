// Each of Lisket's fighting phases run on its own through its whole life on
// every difficulty, from a seeded random engine, held against a recorded
// fingerprint: her state every frame, then every bullet, item and effect she
// left in creation order and the phase she handed over to.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/boss/boss_hud_effects.h"
#include "game/boss/lisket/lisket.h"
#include "game/framework/random.h"
#include "tests/game/boss/boss_fixture.h"
#include "tests/support/fingerprint.h"

namespace boss_test {
namespace {

using record_test::Fingerprint;

// The order is that of the fingerprints in each table row. The length must match the rows' level
// count, or the call to expectRecorded does not compile.
const char* const LEVELS[] = {"EASY", "NORMAL", "HARD", "LUNATIC", "ABYSS"};

using Maker = std::function<std::shared_ptr<Lisket>()>;

// Replays a phase from a fixed starting state and folds what it did into one fingerprint. The
// order of mixing is part of the hash, so adding, dropping or moving a field changes the records.
class LisketRecordTest : public BossTest {
protected:
    // Takes the base type so that it serves both the phase being run and the successor it leaves.
    // It does not raise the count, which stands for objects and not for frames.
    static void mixPhase(Fingerprint& f, const Boss& b)
    {
        f.mix(b.x);
        f.mix(b.y);
        f.mix(b.frame);
        f.mix(b.animFrame);
        f.mix(b.animPeriod);
        f.mix(b.hp);
        f.mix(b.maxHp);
        f.mix(b.damageImmune);
        f.mix(b.dead);
        f.mix(b.spellActive);
        f.mix(b.timeLeft);
        f.mix(b.secondsShown);
        f.mix(b.facingLeft);
        f.mix(b.facingRight);
        f.mix(b.landing);
        f.mix(b.attackPose);
        f.mix(b.attackPoseEnding);
        f.mix(b.circleCounter);
        f.mix(b.bobCounter);
        f.mix(b.spellBonus);
    }

    static void mixEffects(Fingerprint& f)
    {
        for (std::size_t layer = 0; layer < g_effectManager->layers.size(); ++layer) {
            for (const auto& effect : g_effectManager->layers[layer]) {
                ++f.count;
                f.mix(static_cast<int>(layer));
                // Type names are spelled by the compiler, so the hashes hold only for builds that
                // spell them alike.
                f.mixType(*effect);
                // Other effects count by layer and type alone.
                if (const auto* star = dynamic_cast<const EF_spell_star*>(effect.get())) {
                    f.mix(star->starCount);
                    f.mix(star->lastStarBursts);
                    f.mix(star->fadeIn);
                } else if (const auto* gauge = dynamic_cast<const EF_life_gauge*>(effect.get())) {
                    f.mix(gauge->kind);
                    f.mix(gauge->attackPart);
                }
            }
        }
    }

    Fingerprint fingerprintOf(const Maker& make)
    {
        // Seeding comes before the phase is made, so random draws in its constructor repeat as
        // well and no run depends on the rows before it.
        g_random.seed(11);
        for (int layer = 0; layer < 5; ++layer)
            g_bulletManager->layer(layer)->clear();
        for (auto& layer : g_effectManager->layers)
            layer.clear();
        g_items->clear();
        g_enemyList->enemies.clear();
        // Successors are read from this list at the end, so one left by an earlier run would be
        // mixed in.
        g_enemyList->pending.clear();
        g_player->x = 224.0;
        g_player->y = 400.0;

        Fingerprint f;
        std::shared_ptr<Lisket> phase = make();
        // Only the phase is stepped, not the managers, and it is never put on the enemy list. The
        // cap keeps a phase that does not end from hanging the test.
        for (int n = 0; n < 5000 && !phase->dead; ++n) {
            f.frame = n;
            phase->update();
            mixPhase(f, *phase);
        }
        EXPECT_TRUE(phase->dead) << "the phase should end within its time";
        f.mixBullets();
        f.mixItems();
        mixEffects(f);
        // With no frame run, the successor is still waiting here in the state it was created with,
        // so the position and counters handed to it are recorded too.
        for (const auto& next : g_enemyList->pending) {
            ++f.count;
            f.mixType(*next);
            if (const auto* boss = dynamic_cast<const Boss*>(next.get()))
                mixPhase(f, *boss);
        }
        return f;
    }
};

TEST_F(LisketRecordTest, EveryPhaseLeavesWhatItWasRecordedToLeave)
{
    // Each pair is the number of objects and the hash. Both are needed: Lisket_attack1 leaves 2899
    // objects on HARD and on LUNATIC, and only the hashes differ. A failing row prints its new
    // values in this same form.
    const std::vector<record_test::Recorded<Maker, 5>> table = {
        {"Lisket_attack1", [] { return std::make_shared<Lisket_attack1>(224.0, 136.0, 10, 20); },
            {{1814, 0x217409a9c8632df4ull}, {2304, 0x893c51a2a3c93d28ull}, {2899, 0x000dff6c9b878681ull},
                {2899, 0x151e51fea40ed42dull}, {3292, 0x1431d47cfc35d86aull}}},
        {"Lisket_spell1", [] { return std::make_shared<Lisket_spell1>(300.0, 120.0, 10, 20); },
            {{1075, 0xa5e059d3bbf48de6ull}, {1127, 0xaf735fa903154ba4ull}, {4557, 0x8755abec63983b49ull},
                {6137, 0x97eb194aff35104full}, {16337, 0x9e7c0f1c3bdad38full}}},
        {"Lisket_attack2", [] { return std::make_shared<Lisket_attack2>(224.0, 136.0, 10, 20); },
            {{1121, 0x208d47889ffa8820ull}, {1251, 0x1d8d95f9ebbe7f0full}, {1297, 0x2753e70127334a6full},
                {1385, 0xc21fe0038ec93558ull}, {2286, 0x0b70946fac723fdaull}}},
        {"Lisket_spell2", [] { return std::make_shared<Lisket_spell2>(180.0, 140.0, 10, 20); },
            {{1019, 0xfae91c86f47c9665ull}, {1019, 0xabac2517c7a2e749ull}, {1073, 0xb0bf3ea422c2e2e9ull},
                {1073, 0x8f9e6dfce3e3a0acull}, {1121, 0x390d05dba4f916f6ull}}},
        {"Lisket_spell3", [] { return std::make_shared<Lisket_spell3>(150.0, 120.0, 10, 20); },
            {{1300, 0x6c236676056000a7ull}, {1309, 0x330bd846a73debdfull}, {1348, 0x585c0f4ae0a88a46ull},
                {1348, 0x4156c57e4452d1c8ull}, {1348, 0x3868286abe6a7bd5ull}}},
    };
    record_test::expectRecorded(table, LEVELS, [&](const Maker& make, const char* level) {
        // The difficulty must be set before the phase is made, so that its constructor and its
        // updates see the same level.
        scene->difficulty = difficultyFromName(level);
        return fingerprintOf(make);
    });
}

} // namespace
} // namespace boss_test
