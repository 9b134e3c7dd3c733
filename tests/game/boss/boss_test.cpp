// The boss base: phase start, timer, break and hand-over, spell bonus and
// capture, the spell history file and the random moves.
#include <cmath>

#include "game/boss/boss_hud_effects.h"
#include "game/boss/boss_presence_effects.h"
#include "game/boss/spell_declaration_effects.h"
#include "game/boss/spell_result_effects.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

// Checks what boss phases inherit from their base, either through the enemy list or by direct
// calls. Tests of a phase's whole course put it in the list and let runFrames() update it, since
// removal and hand-over happen there; tests of a single rule build a phase on the stack and call
// its methods. A full phase goes from startPhase() in its constructor through its updates to one
// onBreak(), which may queue a successor or settle a spell card. Sounds must be registered before
// the frames that play them, because the checks count voices.
TEST_F(BossTest, ABossStartsImmuneWithItsCountersAndTheDifficultyIndexIsExact)
{
    TestCharacterProbe probe(10.0, 20.0, 37);
    EXPECT_EQ(probe.hp, 9999);
    EXPECT_EQ(probe.maxHp, 9999);
    EXPECT_TRUE(probe.damageImmune);
    EXPECT_FALSE(probe.intangible);
    EXPECT_FALSE(probe.breakable);
    EXPECT_EQ(probe.bobCounter, 37);
    EXPECT_EQ(probe.circleCounter, 0);
    EXPECT_DOUBLE_EQ(probe.bodyRadius, 18.5);
    EXPECT_DOUBLE_EQ(probe.shotRadius, 25.0);
    EXPECT_TRUE(probe.captured);
    EXPECT_EQ(probe.landingLead, 21);

    const struct {
        const char* name;
        int index;
    } cases[] = {{"EASY", 0}, {"NORMAL", 1}, {"HARD", 2}, {"LUNATIC", 3}, {"ABYSS", 4}, {"easy", -1}, {"", -1},
        {"EXTRA", -1}};
    // The names must match exactly, including case, and an unlisted difficulty gives -1, not a
    // default.
    for (const auto& c : cases) {
        scene->difficulty = difficultyFromName(c.name);
        EXPECT_EQ(getDifficultyIndex(), c.index) << c.name;
    }
    scene->difficulty = difficultyFromName("EXTRA");
    // A missing difficulty gives -1 itself, not 10 - 1 = 9, which would be another card's slot.
    // Lunatic has index 3, so base 10 gives 13.
    EXPECT_EQ(spellSlotOf(10), -1);
    scene->difficulty = Difficulty::Lunatic;
    EXPECT_EQ(spellSlotOf(10), 13);
}

TEST_F(BossTest, StartingAPhaseSetsHitPointsAndTimeClearsTheBulletsAndMakesThePresenceEffects)
{
    stg_test::Log bulletLog;
    // The test holds its own reference, so the dead flag can still be read after the manager lets
    // the bullet go.
    auto bullet = std::make_shared<stg_test::RecordingBullet>(&bulletLog);
    g_bulletManager->add(bullet, 0);

    // Construction alone must do all of this: no frame runs in this test, and the phase never
    // enters the enemy list.
    TestAttack attack(224.0, 120.0, 41, 7, 800, 45);
    EXPECT_EQ(attack.hp, 800);
    EXPECT_EQ(attack.maxHp, 800);
    EXPECT_DOUBLE_EQ(attack.timeLeft, 45.0);
    EXPECT_DOUBLE_EQ(attack.totalTime, 45.0);
    EXPECT_EQ(attack.secondsShown, 45);
    EXPECT_EQ(attack.timerFrames, 0);
    EXPECT_TRUE(bullet->dead);

    EXPECT_EQ(effectsIn<EF_distortion>(6).size(), 1u);
    EXPECT_EQ(effectsIn<EF_boss_back_aura>(8).size(), 1u);
    ASSERT_EQ(effectsIn<EF_magic_circle>(8).size(), 1u);
    // The circle starts at the counter passed in, which is how a following phase continues the
    // rotation.
    EXPECT_EQ(effectsIn<EF_magic_circle>(8)[0]->counter, 41);
    EXPECT_EQ(effectsIn<EF_boss_timer>(4).size(), 1u);
    ASSERT_EQ(effectsIn<EF_boss_name>(4).size(), 1u);
    EXPECT_EQ(effectsIn<EF_boss_name>(4)[0]->bossIndex, 1);
    EXPECT_EQ(effectsIn<EF_enemy_marker>(3).size(), 1u);
    // The gauge comes from TestAttack's constructor, not from startPhase().
    EXPECT_EQ(effectsIn<EF_life_gauge>(4).size(), 1u);
}

TEST_F(BossTest, TheTimerTicksInTheLastTenSecondsAndBreaksThePhaseOneUpdateAfterReachingZero)
{
    loadSounds({"TIMER", "TIMER_BIG"});
    auto attack = spawn(std::make_shared<TestAttack>(224.0, 120.0, 0, 0, 100, 30));

    runFrames(1);
    EXPECT_EQ(attack->secondsShown, 29);
    runFrames(1199); // secondsShown 10 after update 1201
    EXPECT_EQ(attack->secondsShown, 10);
    // This is update 1201. The shown seconds fell to 29 on update 1 and now reach 9: twenty steps
    // of sixty updates each.
    runFrames(1);
    EXPECT_EQ(attack->secondsShown, 9);
    EXPECT_TRUE(played("TIMER"));
    EXPECT_FALSE(played("TIMER_BIG"));

    // Runs up to update 1807. Thirty seconds last 1808 updates, not 1800, so an update takes
    // slightly less than a sixtieth of a second off timeLeft.
    runFrames(1807 - 1201);
    EXPECT_GT(attack->timeLeft, 0.0);
    runFrames(1); // update 1808
    EXPECT_EQ(attack->timeLeft, 0.0);
    EXPECT_TRUE(played("TIMER_BIG"));
    EXPECT_EQ(counts.breaks, 0);
    // The update that reaches zero does not break the phase; the next one finds the timer at zero
    // and does.
    runFrames(1); // update 1809
    EXPECT_EQ(counts.breaks, 1);
    EXPECT_TRUE(attack->dead);
}

TEST_F(BossTest, TheEndRunsOnceWhenTimeAndHitPointsRunOutTogetherAndTheSuccessorComesAFrameLater)
{
    auto attack = spawn(std::make_shared<TestAttack>(150.0, 90.0, 0, 5, 100, 30));
    runFrames(3);
    // Both ending conditions hold in the same frame, and onBreak() must still run only once.
    attack->timeLeft = 0.0;
    attack->hp = 0;
    const int bob = attack->bobCounter;

    runFrames(1);
    EXPECT_EQ(counts.breaks, 1);
    EXPECT_EQ(counts.successorsMade, 1);
    // handOver() builds the successor at once but leaves it in the pending list, so it gets no
    // update in the breaking frame.
    EXPECT_EQ(counts.successorUpdates, 0);
    EXPECT_EQ(g_enemyList->pending.size(), 1u);
    // The list has already let go of the broken phase.
    EXPECT_TRUE(g_enemyList->enemies.empty());

    runFrames(1);
    EXPECT_EQ(counts.successorUpdates, 1);
    ASSERT_EQ(g_enemyList->enemies.size(), 1u);
    auto* successor = dynamic_cast<TestSuccessor*>(g_enemyList->enemies[0].get());
    ASSERT_NE(successor, nullptr);
    EXPECT_DOUBLE_EQ(successor->x, 150.0);
    // Handed over before the breaking update's own step, then one step.
    EXPECT_EQ(successor->bobCounter, bob + 1);
    EXPECT_EQ(counts.breaks, 1);
}

TEST_F(BossTest, PresenceAndHudEffectsEndWithTheirPhaseWhileAurasFinishInPlace)
{
    auto attack = spawn(std::make_shared<TestAttack>(224.0, 120.0, 0, 0, 100, 30));
    runFrames(12);
    auto rises = effectsIn<EF_boss_rise_aura>(8);
    ASSERT_FALSE(rises.empty());
    // Takes the last effect in the layer, an aura made shortly before the break. The weak pointer
    // does not keep it alive, so expired() tells whether the manager still holds it.
    const std::weak_ptr<Effect> rise = g_effectManager->layers[8].back();
    const int circleBefore = attack->circleCounter;
    EXPECT_GT(circleBefore, 0);

    attack->hp = 0;
    // Gives up the test's own reference, so that it does not keep the broken phase alive while its
    // effects are checked.
    attack.reset();
    runFrames(1);
    // The successor's fresh ones stand; the broken phase's are gone.
    EXPECT_EQ(effectsIn<EF_boss_timer>(4).size(), 1u);
    EXPECT_EQ(effectsIn<EF_boss_name>(4).size(), 1u);
    EXPECT_EQ(effectsIn<EF_enemy_marker>(3).size(), 1u);
    EXPECT_EQ(effectsIn<EF_distortion>(6).size(), 1u);
    EXPECT_EQ(effectsIn<EF_magic_circle>(8).size(), 1u);
    // TestSuccessor adds no gauge, so one found here could only belong to the broken phase.
    EXPECT_TRUE(effectsIn<EF_life_gauge>(4).empty());
    EXPECT_FALSE(effectsIn<EF_boss_rise_aura>(8).empty());
    EXPECT_FALSE(rise.expired());
    // The new circle turns on from where the old one stopped.
    EXPECT_GE(effectsIn<EF_magic_circle>(8)[0]->counter, circleBefore);
}

// In these cases the step equals the bonus divided by 1750 with the fraction dropped: 4000000 /
// 1750 is 2285.7, giving 2285. The bonus grows with the pool: on HARD in this stage each pool
// point is worth 400, and an empty pool gives neither bonus nor step.
TEST_F(BossTest, TheSpellBonusDependsOnStageDifficultyAndPoolAndDecaysAfterThreeHundredFrames)
{
    const struct {
        const char* difficulty;
        int pool;
        int bonus;
        int step;
    } cases[] = {{"HARD", 10000, 4000000, 2285}, {"EASY", 10000, 2000000, 1142}, {"ABYSS", 5000, 3000000, 1714},
        {"NORMAL", 0, 0, 0}};
    for (const auto& c : cases) {
        scene->difficulty = difficultyFromName(c.difficulty);
        scene->pointPool = c.pool;
        TestCharacterProbe probe(0.0, 0.0, 0);
        probe.setSpellBonus(2);
        EXPECT_EQ(probe.spellBonus, c.bonus) << c.difficulty;
        EXPECT_EQ(probe.bonusStep, c.step) << c.difficulty;
    }

    scene->difficulty = Difficulty::Hard;
    scene->pointPool = 10000;
    TestCharacterProbe probe(0.0, 0.0, 0);
    probe.setSpellBonus(2);
    for (int i = 0; i < 300; ++i)
        probe.decreaseSpellBonus();
    EXPECT_EQ(probe.spellBonus, 4000000);
    // The first 300 calls are free, so call 301 is the first to take a step.
    probe.decreaseSpellBonus();
    EXPECT_EQ(probe.spellBonus, 4000000 - 2285);
    // A recent graze holds it.
    g_player->grazeTimer = 30;
    probe.decreaseSpellBonus();
    EXPECT_EQ(probe.spellBonus, 4000000 - 2285);
    g_player->grazeTimer = 0;
    // At 2285 a step, 1750 steps leave 1250, less than one more step, so the bonus must stop at
    // zero rather than go negative.
    for (int i = 0; i < 2000; ++i)
        probe.decreaseSpellBonus();
    EXPECT_EQ(probe.spellBonus, 0);
}

TEST_F(BossTest, ACapturedSpellCardPaysItsBonusAndCountsInTheCharactersHistoryBlock)
{
    loadSounds({"SPELLCARD", "SPELL_GET", "FAILED"});
    // Replaces the FERRIN game from SetUp(), so the card must be recorded in block 2 and leave
    // block 0 alone. HARD has index 2, which makes base 10 slot 12.
    startGame("POMELIN", "HARD");
    scene->pointPool = 10000;
    auto spell = spawn(std::make_shared<TestSpell>(224.0, 120.0, 0, 0));
    EXPECT_EQ(spell->slot, 12);

    // The first update sees frame 0, so frame 90 is seen by update 91. The runs of 100 and 80
    // below reach frames 190 and 270 in the same way.
    runFrames(91);
    EXPECT_TRUE(played("SPELLCARD"));
    EXPECT_TRUE(scene->spellBackActive);
    EXPECT_EQ(effectsIn<EF_spellframe>(9).size(), 1u);
    ASSERT_EQ(effectsIn<EF_spellname>(9).size(), 1u);
    EXPECT_EQ(effectsIn<EF_spellname>(9)[0]->row, 3);
    EXPECT_EQ(effectsIn<EF_time_circle>(8).size(), 1u);

    runFrames(100);
    ASSERT_EQ(effectsIn<EF_history_bonus>(9).size(), 1u);
    EXPECT_EQ(effectsIn<EF_history_bonus>(9)[0]->attempts, 1);
    EXPECT_EQ(effectsIn<EF_history_bonus>(9)[0]->captures, 0);
    // Field 0 counts attempts and field 1 captures. The attempt is already written when the
    // history panel appears, before the card is active.
    EXPECT_EQ(historyField(2, 12, 0), 1);
    EXPECT_EQ(historyField(0, 12, 0), 0);

    runFrames(80); // activation at phase frame 270
    EXPECT_TRUE(spell->spellActive);
    // Activation restarts the frame count, and spellActive keeps the declaration steps from
    // running again at frames 90, 190 and 270.
    EXPECT_EQ(spell->frame, 0);

    // Read before the breaking frame, because the score must rise by exactly this amount.
    const int bonus = spell->spellBonus;
    const std::uint64_t scoreBefore = scene->score;
    spell->hp = 0;
    runFrames(1);
    EXPECT_EQ(counts.breaks, 1);
    EXPECT_TRUE(spell->dead);
    EXPECT_TRUE(played("SPELL_GET"));
    EXPECT_FALSE(played("FAILED"));
    EXPECT_EQ(scene->score, scoreBefore + static_cast<std::uint64_t>(bonus));
    EXPECT_FALSE(scene->spellBackActive);
    EXPECT_EQ(scene->spellBack, nullptr);
    EXPECT_EQ(historyField(2, 12, 1), 1);
    ASSERT_EQ(effectsIn<EF_spell_bonus_score>(4).size(), 1u);
    EXPECT_EQ(effectsIn<EF_spell_bonus_string>(4).size(), 1u);
    EXPECT_EQ(effectsIn<EF_break_time>(4).size(), 1u);
    EXPECT_TRUE(effectsIn<EF_spell_bonus_failed>(4).empty());
    // The plates and the panel start to leave.
    runFrames(1);
    EXPECT_TRUE(effectsIn<EF_spellframe>(9)[0]->leaving);
    EXPECT_TRUE(effectsIn<EF_history_bonus>(9)[0]->leaving);
}

TEST_F(BossTest, ATimedOutSpellCardFailsWithItsFullTimeAndCountsNoCapture)
{
    loadSounds({"FAILED", "SPELL_GET"});
    auto spell = spawn(std::make_shared<TestSpell>(224.0, 120.0, 0, 0, 5));
    // Activation comes only at update 271, so a break within 330 updates shows that the five
    // seconds run from the start of the phase, not from activation.
    runFrames(5 * 60 + 30);
    EXPECT_EQ(counts.breaks, 1);
    EXPECT_TRUE(played("FAILED"));
    EXPECT_FALSE(played("SPELL_GET"));
    EXPECT_FALSE(spell->captured);
    EXPECT_EQ(historyField(0, 12, 1), 0);
    ASSERT_EQ(effectsIn<EF_break_time>(4).size(), 1u);
    EXPECT_DOUBLE_EQ(effectsIn<EF_break_time>(4)[0]->gameSeconds, 5.0);
    EXPECT_EQ(effectsIn<EF_spell_bonus_failed>(4).size(), 1u);
}

// Each cause stays in force for two updates: the first, with the card inactive, must leave the
// capture intact, and the second, with it active, must lose it. The phases are outside the enemy
// list, so only these direct calls update them.
TEST_F(BossTest, TheCaptureIsLostByAMissABombOrTheBombKeyOnlyOnceTheCardIsActive)
{
    struct Case {
        const char* name;
        void (*cause)();
    };
    const Case cases[] = {
        {"miss", [] { g_player->state = 2; }},
        {"bomb timer", [] { g_player->bombTimer = 20; }},
        {"bomb key", [] { g_input->resetInput(5, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSpell spell(224.0, 120.0, 0, 0);
        c.cause();
        spell.updateSpellCard();
        EXPECT_TRUE(spell.captured);
        spell.spellActive = true;
        spell.updateSpellCard();
        EXPECT_FALSE(spell.captured);
        // Undoes the cause, so that the next case is tested by its own cause alone.
        g_player->state = 0;
        g_player->bombTimer = 0;
        g_input->resetInput(5, 0);
    }
    // A key held on from an earlier frame is no new press.
    TestSpell held(224.0, 120.0, 0, 0);
    held.spellActive = true;
    g_input->resetInput(5, 2);
    held.updateSpellCard();
    EXPECT_TRUE(held.captured);
    g_input->resetInput(5, 0);

    // Beaten in time after a bomb: the failed banner, no sound, no score.
    loadSounds({"FAILED"});
    TestSpell bombed(224.0, 120.0, 0, 0);
    bombed.captured = false;
    const std::uint64_t score = scene->score;
    // Time is still left when the card ends, which separates this from a timeout, where the FAILED
    // sound does play.
    bombed.endSpellCard(bombed.slot);
    EXPECT_FALSE(played("FAILED"));
    EXPECT_EQ(scene->score, score);
    EXPECT_EQ(effectsIn<EF_spell_bonus_failed>(4).size(), 1u);
}

TEST_F(BossTest, TheHistoryStopsAtNineHundredNinetyNineAndReadsZeroWithoutItsFile)
{
    // historyBytes() also waits for pending saves, so a late write cannot overwrite the bytes
    // patched in below.
    ASSERT_EQ(historyBytes().size(), SpellStatsRecord::FILE_SIZE);
    {
        // Opening for both input and output keeps the rest of the file; output alone would empty
        // it. The braces close the stream before the history functions read the file.
        std::fstream file("SAVEDATA/spell.svd", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(spellStatsOffset(0, 67)));
        // Two little-endian 32-bit fields, attempts and captures: E7 03 00 00 is 0x3E7, or 999.
        const char nines[8] = {char(0xE7), 3, 0, 0, char(0xE7), 3, 0, 0};
        file.write(nines, 8);
    }
    EXPECT_EQ(addSpellChallenge(67), 999);
    addSpellGet(67);
    EXPECT_EQ(historyField(0, 67, 0), 999);
    EXPECT_EQ(getSpellGetCount(67), 999);
    // Slots outside the file's layout read and write nothing.
    EXPECT_EQ(addSpellChallenge(68), 0);
    EXPECT_EQ(addSpellChallenge(-1), 0);
    EXPECT_EQ(historyBytes().size(), SpellStatsRecord::FILE_SIZE);

    std::filesystem::remove("SAVEDATA/spell.svd");
    EXPECT_EQ(getSpellGetCount(3), 0);
    // With no file the old count reads as 0, so the attempt returns 1, but no file is created for
    // it.
    EXPECT_EQ(addSpellChallenge(3), 1);
    EXPECT_FALSE(std::filesystem::exists("SAVEDATA/spell.svd"));
}

TEST_F(BossTest, RandomMovesPickTheirSideFromThePositionAndLandBeforeTheyEnd)
{
    // Angles are in degrees and y grows downward, so 0 to 90 is down and right, and 270 to 360 is
    // up and right.
    struct Case {
        double x;
        double y;
        double yLimit;
        int low;
        int high;
    };
    // Right at 174 and left at 274, downward above the limit.
    const Case cases[] = {{174.0, 100.0, 200.0, 0, 90}, {174.0, 300.0, 200.0, 270, 360},
        {274.0, 100.0, 200.0, 90, 180}, {274.0, 300.0, 200.0, 180, 270}};
    for (const Case& c : cases) {
        for (int seed = 0; seed < 20; ++seed) {
            // Fixed seeds try twenty different draws per case and still repeat exactly from run to
            // run.
            g_random.seed(static_cast<unsigned>(seed));
            TestCharacterProbe probe(c.x, c.y, 0);
            probe.moveRandom(40.0, c.yLimit, 60);
            EXPECT_GE(probe.moveAngle, c.low);
            EXPECT_LE(probe.moveAngle, c.high);
            EXPECT_EQ(probe.facingRight, c.x < 200.0);
            EXPECT_EQ(probe.facingLeft, c.x > 200.0);
            // The first call does not move.
            EXPECT_DOUBLE_EQ(probe.x, c.x);
        }
    }

    TestCharacterProbe mover(224.0, 100.0, 0);
    for (int call = 1; call <= 60; ++call) {
        mover.moveRandom(40.0, 200.0, 60);
        // landingLead is 21, so landing starts at call 60 - 21 = 39 and holds through 59. Call 60
        // ends the move, clearing the flag, the counter and the facing.
        EXPECT_EQ(mover.landing, call >= 39 && call < 60) << call;
    }
    EXPECT_EQ(mover.moveCounter, 0);
    EXPECT_FALSE(mover.facingLeft || mover.facingRight);
    const double travelled = std::hypot(mover.x - 224.0, mover.y - 100.0);
    EXPECT_NEAR(travelled, 40.0, 0.5);
    // The next call starts a new move by itself, with no reset needed in between.
    mover.moveRandom(40.0, 200.0, 60);
    EXPECT_EQ(mover.moveCounter, 1);

    // Toward the player: between 174 and 274 the side follows the player.
    g_player->x = 300.0;
    TestCharacterProbe chaser(200.0, 100.0, 0);
    chaser.moveRandomTowardPlayer(40.0, 200.0, 60);
    EXPECT_TRUE(chaser.facingRight);
    EXPECT_LE(chaser.moveAngle, 90);
}

} // namespace
} // namespace boss_test
