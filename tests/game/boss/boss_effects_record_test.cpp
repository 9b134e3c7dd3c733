// The presence and HUD effects of a boss phase stepped through their frames
// while the phase moves, loses hit points and time and finally ends, held
// against a recorded fingerprint of their state and of every draw they made.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <kestrix/constant_buffers.h>
#include <platform/frame_log.h>

#include "game/boss/boss_hud_effects.h"
#include "game/boss/boss_presence_effects.h"
#include "game/framework/random.h"
#include "tests/game/boss/boss_fixture.h"
#include "tests/support/fingerprint.h"

namespace boss_test {
namespace {

using record_test::Fingerprint;

// Replays each boss effect of a table against a scripted phase and compares the outcome with a
// recorded fingerprint. SetUp supplies the buffers and textures and switches the frame log on;
// fingerprintOf then builds a fresh phase and effect, steps both for 100 frames and folds the
// effect's counters and the logged draws into one value. The rows share g_random, g_player and the
// log, so fingerprintOf resets these before stepping, which keeps a row's result independent of
// the rows before it.
struct Recorded {
    const char* name;
    // Receives a raw pointer to a phase owned by fingerprintOf, so the effect it returns must not
    // be kept beyond that call.
    std::function<std::shared_ptr<Effect>(Boss*)> make;
    Fingerprint expected;
};

class BossEffectRecordTest : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        Kestrix::POSITION_TEXTURE_VERTEX quad[4];
        std::vector<std::string> buffers = {"BACK_AURA_VB", "RISE_AURA_VB", "SMOKE_AURA_VB", "MAGIC_CIRCLE_VB",
            "ENEMY_MARKER_VB", "NORMAL_SIGN_VB_0", "LIFE_GAUGE_VB", "TIME_CIRCLE_VB", "SPELL_STAR_VB"};
        // One buffer per suffix 0 to 9, such as NORMAL_NUMBER_VB_7, because a digit is drawn by
        // choosing its buffer.
        for (int digit = 0; digit <= 9; ++digit) {
            buffers.push_back("NORMAL_NUMBER_VB_" + std::to_string(digit));
            buffers.push_back("BOSS_NAME_VB_" + std::to_string(digit));
        }
        for (const std::string& name : buffers)
            g_graphics->createVertexBuffer(quad, 4, name);
        for (const char* texture : {"BACK_AURA", "RISE_AURA", "SMOKE_AURA", "MAGIC_CIRCLE", "ENEMY_MARKER",
                 "NORMAL_NUMBER", "NORMAL_SIGN", "LIFE_GAUGE", "LIFE_GAUGE_RED", "TIME_CIRCLE", "SPELL_STAR",
                 "BOSS_NAME"})
            addBlankTexture(texture);
        platform::frameLog().setEnabled(true);
    }

    // 100 frames of update and draw; the phase moves, is hurt, runs out of
    // time and ends at frame 70; the player rises into the HUD and leaves.
    static Fingerprint fingerprintOf(const std::function<std::shared_ptr<Effect>(Boss*)>& make)
    {
        // Seeded before the effect is made, since a constructor may already take random numbers.
        g_random.seed(5);
        g_player->y = 400.0;
        auto phase = std::make_shared<TestCharacterProbe>(224.0, 120.0, 0);
        // The phase is filled in before make runs, so an effect that reads it while being
        // constructed finds these values.
        phase->maxHp = 1000;
        phase->hp = 1000;
        phase->totalTime = 30.0;
        phase->timeLeft = 12.5;
        phase->secondsShown = 12;
        Fingerprint f;
        std::shared_ptr<Effect> effect = make(phase.get());
        // Emptied once, after construction: the log then gathers the draws of all 100 frames for
        // mixDraws. A reset inside the loop would leave the last frame alone.
        platform::resetFrameLog();
        for (int n = 0; n < 100; ++n) {
            // Sweeps x from about 34 to 414, which takes the phase close to both edges, where the
            // marker hides.
            phase->x = 224.0 + 190.0 * std::sin(n * 0.07);
            phase->y = 120.0 + 40.0 * std::cos(n * 0.05);
            // Falls below a fifth of maxHp at frame 67 (196 of 1000), before the end at frame 70,
            // and below zero from frame 84.
            phase->hp = 1000 - 12 * n;
            // Twenty steps bring 12.5 down to 9.9, so the timer also runs under ten seconds. The
            // last four steps go below zero, to -0.5, where the cast still gives 0.
            phase->timeLeft -= 0.13;
            phase->secondsShown = static_cast<int>(phase->timeLeft);
            // The player is high on frames 20 to 39 and 60 to 79, so the second stay spans the end
            // of the phase.
            g_player->y = (n / 20) % 2 == 1 ? 140.0 : 400.0;
            // Only the flag is set; the object stays alive, and the remaining 30 frames record how
            // an effect behaves after the end.
            if (n == 70)
                phase->dead = true;
            f.frame = n;
            effect->update();
            effect->draw();
            f.mix(effect->frame);
            f.mix(effect->dead);
        }
        // The magic circle advances this counter on the phase itself, so what an effect writes
        // back is compared too.
        f.mix(phase->circleCounter);
        f.mixDraws();
        return f;
    }
};

TEST_F(BossEffectRecordTest, PresenceAndHudEffectsDrawWhatTheyWereRecordedToDraw)
{
    // Rows of one class differ in the constructor arguments that select another behaviour. The
    // values hold for this exact script: changing the seed, the movement or the frame count in
    // fingerprintOf calls for recording them again.
    const std::vector<Recorded> table = {
        {"distortion", [](Boss* b) { return std::make_shared<EF_distortion>(b); }, {76, 0x83b23bf299dd20a4ull}},
        {"back aura", [](Boss* b) { return std::make_shared<EF_boss_back_aura>(b, false, 1.0f, 0.5f, 0.25f); },
            {140, 0xa889e49a2b3c0398ull}},
        {"back aura, continued", [](Boss* b) { return std::make_shared<EF_boss_back_aura>(b, true, 0.0f, 1.0f, 1.0f); },
            {140, 0xf32b8067c2d4bf08ull}},
        {"rise aura", [](Boss* b) { return std::make_shared<EF_boss_rise_aura>(b, 0.5f, 0.5f, 1.0f); },
            {100, 0xe99828fa708b3658ull}},
        {"smoke aura", [](Boss* b) { return std::make_shared<EF_boss_smoke_aura>(b, 0.0f, 0.0f, 1.0f); },
            {100, 0x9d1555684e777542ull}},
        {"magic circle", [](Boss* b) { return std::make_shared<EF_magic_circle>(b, false, 5); },
            {70, 0x3650566d57a44205ull}},
        {"magic circle, continued", [](Boss* b) { return std::make_shared<EF_magic_circle>(b, true, 400); },
            {70, 0xc24ac50f57fc6980ull}},
        {"name", [](Boss* b) { return std::make_shared<EF_boss_name>(b, 1, false); }, {100, 0x4e207690e791d665ull}},
        {"name, continued", [](Boss* b) { return std::make_shared<EF_boss_name>(b, 2, true); },
            {100, 0xd2e19a4f4733508dull}},
        {"marker", [](Boss* b) { return std::make_shared<EF_enemy_marker>(b); }, {50, 0xe93fae52d711f816ull}},
        {"timer", [](Boss* b) { return std::make_shared<EF_boss_timer>(b); }, {350, 0x30cd8450da657e4aull}},
        {"gauge 0", [](Boss* b) { return std::make_shared<EF_life_gauge>(b, 0, false); }, {100, 0x05444224c88b960cull}},
        {"gauge 1, growing", [](Boss* b) { return std::make_shared<EF_life_gauge>(b, 1, true); },
            {100, 0xc70bb1837731b673ull}},
        {"gauge 2", [](Boss* b) { return std::make_shared<EF_life_gauge>(b, 2, false); }, {100, 0x92649590de946375ull}},
        {"gauge 2, growing", [](Boss* b) { return std::make_shared<EF_life_gauge>(b, 2, true); },
            {100, 0x03566670dc7c3845ull}},
        {"gauge 3, growing", [](Boss* b) { return std::make_shared<EF_life_gauge>(b, 3, true); },
            {100, 0x8b3202cf37decde4ull}},
        {"time circle", [](Boss* b) { return std::make_shared<EF_time_circle>(b); }, {70, 0x9a3672acf94d220eull}},
        {"stars fading in", [](Boss* b) { return std::make_shared<EF_spell_star>(b, 3, false, true); },
            {300, 0x9fe43f9162196e1dull}},
        {"stars, last bursting", [](Boss* b) { return std::make_shared<EF_spell_star>(b, 2, true, false); },
            {200, 0x24f9d59c483b37d5ull}},
    };
    for (const Recorded& r : table) {
        const Fingerprint f = fingerprintOf(r.make);
        // Asked for apart from the match, so that a row which recorded nothing cannot pass even
        // with an equally empty expected value.
        EXPECT_GT(f.count, 0u) << r.name;
        record_test::expectFingerprint(r.name, f, r.expected);
    }
}

} // namespace
} // namespace boss_test
