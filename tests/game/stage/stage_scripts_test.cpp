// The stage scripts stepped call by call: the spawn frames and arguments of
// their waves, the orb stream of stage 2 and the waits around the bosses.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/boss/lisket/lisket.h"
#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/boss/tarrow/tarrow.h"
#include "game/boss/vossa/vossa.h"
#include "game/stage/stage1.h"
#include "game/stage/stage2.h"
#include "game/stage/stage3.h"
#include "tests/game/stage/stage_test_fixture.h"

namespace stage_test {
namespace {

// Most tests here place a stage script at a chosen frame and call updateScript directly, so the
// script's clock moves while the enemies stand still. What the script asks for lands in the
// fixture's spawn log, while boss phases are looked up in the live enemy list. enterStage must
// come first, as it makes the stage current and empties the log. The sine helper multiplies in
// float before turning degrees into radians, so that expected heights carry the same rounding as
// the script's.
double sinAt(int t, float k)
{
    return std::sin(static_cast<double>(static_cast<float>(t) * k) * 0.017453293);
}

class StageScriptTest : public StageGameTest {
protected:
    // The index is the number of stage changes after entering: 0 for stage 1, 2 for stage 3. The
    // cast is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value, so a wrong stage yields null. Spawns logged on the way in are dropped.
    template <class T>
    T* enterStage(int index)
    {
        enterGame();
        for (int i = 0; i < index; ++i)
            advanceStage();
        auto* stage = dynamic_cast<T*>(g_stage.get());
        EXPECT_NE(stage, nullptr);
        spawns.clear();
        return stage;
    }

    // Puts the script at a frame with the given clock and runs `calls` calls.
    void runFrom(Stage* stage, int frame, int total, int calls)
    {
        stage->scriptFrame = frame;
        stage->totalFrames = total;
        for (int i = 0; i < calls; ++i)
            stage->updateScript();
    }
};

TEST_F(StageScriptTest, FirstFairyWaveOfStageOneComesInPairsWithEveryFifthPairRed)
{
    auto* stage = enterStage<Stage1>(0);
    runFrom(stage, 150, 150, 451);
    EXPECT_EQ(stage->scriptFrame, 151);
    ASSERT_EQ(spawns.size(), 30u);
    // The clock starts at 150 and reads 179 at the first pair. Fifteen pairs in the 450 calls of
    // the hold make one pair per 30 calls, and the last call moves the script to 151.
    EXPECT_EQ(spawns[0].totalFrames, 179);
    EXPECT_EQ(spawns[0].spawn.x, STG_LEFT - 16.0);
    // Worked through: 179 * 10 = 1790 degrees, the same as 350, whose sine is about -0.174, so y
    // is about 125.6. The right side doubles the angle to 3580, the same as 340, and gets about
    // 115.5.
    EXPECT_DOUBLE_EQ(spawns[0].spawn.y, 60.0 * sinAt(179, 10.0f) + 136.0);
    EXPECT_EQ(spawns[1].spawn.x, STG_RIGHT + 16.0);
    EXPECT_DOUBLE_EQ(spawns[1].spawn.y, 60.0 * sinAt(179, 20.0f) + 136.0);
    for (int pair = 0; pair < 15; ++pair) {
        const bool red = pair == 4 || pair == 9 || pair == 14;
        for (int side = 0; side < 2; ++side) {
            // The left fairy of a pair is logged before the right one, so pair 4, the first red
            // one, is records 8 and 9.
            const EnemySpawn& spawn = spawns[2 * pair + side].spawn;
            EXPECT_EQ(spawn.kind, red ? "Fairy1_2" : "Fairy1_1") << pair;
            EXPECT_EQ(spawn.colour, red ? "RED" : "BLUE");
            EXPECT_EQ(spawn.glow, red ? 1 : 0);
            EXPECT_EQ(spawn.extra[1], red ? 0.0 : 1.0);
        }
    }
}

TEST_F(StageScriptTest, StageOneFairyLineAndSunflowerShareOneCall)
{
    auto* stage = enterStage<Stage1>(0);
    runFrom(stage, 900, 900, 181);
    const auto fairies = spawnsOf("Fairy1_3");
    ASSERT_EQ(fairies.size(), 6u);
    for (int w = 0; w < 6; ++w) {
        // Six fairies from x = 64 to 64 + 48 * 5 = 304, with the flag below alternating from 0.
        EXPECT_EQ(fairies[w].spawn.x, 64.0 + 48.0 * w);
        EXPECT_EQ(fairies[w].spawn.extra[0], w % 2 == 1 ? 1.0 : 0.0);
    }
    const auto sunflowers = spawnsOf("Sunflower1_1");
    ASSERT_EQ(sunflowers.size(), 1u);
    // Equal clocks show that the sunflower came in the same call as the third fairy.
    EXPECT_EQ(sunflowers[0].totalFrames, fairies[2].totalFrames);
    EXPECT_EQ(sunflowers[0].spawn.x, STG_CENTER_X + 96.0);
}

TEST_F(StageScriptTest, StageOneSpeedsUpAfterTheMidBossAndRingsItsGhosts)
{
    auto* stage = enterStage<Stage1>(0);
    // Once the mid-boss has fallen the whole hold after it sends fairies and
    // the wait passes at once.
    runFrom(stage, 1860, 1860, 1);
    // Set only after the call at 1860, the one that puts the mid-boss into the enemy list.
    stage->midBossDefeated = true;
    for (int i = 0; i < 1501; ++i)
        stage->updateScript();
    EXPECT_TRUE(stage->midBossDefeated);
    // 100 fairies over a hold of 1500 calls is one per 15 calls.
    EXPECT_EQ(spawnsOf("Fairy1_1").size(), 100u);
    for (int i = 0; i < 19; ++i)
        stage->updateScript();
    // 1501 + 19 = 1520 calls have moved the script 20 frames, from 1861 to 1881, so 1500 of them
    // were spent holding and none waiting for the mid-boss.
    EXPECT_EQ(stage->scriptFrame, 1881);

    for (int i = 0; i < 181; ++i)
        stage->updateScript();
    EXPECT_EQ(stage->scriptFrame, 1882);
    EXPECT_NEAR(stage->scrollPeriod, 0.2036, 1e-4);

    spawns.clear();
    runFrom(stage, 1883, 5000, 631);
    const auto ghosts = spawnsOf("Ghost1_2");
    ASSERT_EQ(ghosts.size(), 16u);
    for (int w = 0; w < 16; ++w)
        EXPECT_EQ(ghosts[w].spawn.glow, w == 7 || w == 15 ? 3 : 0) << w;
    const auto ring = spawnsOf("Ghost1_1");
    // Eight rings of six, logged ring after ring, so ring n starts at record 6 * n: record 6 opens
    // ring 1 and record 36 opens ring 6.
    ASSERT_EQ(ring.size(), 48u);
    EXPECT_EQ(stage->ghostRingCount, 8);
    // Ring 1: radius 37.5, turned by 30 degrees.
    EXPECT_NEAR(ring[6].spawn.x, STG_CENTER_X + 37.5 * std::cos(30.0 * 0.017453293), 1e-9);
    // 37.5 * sin(30 degrees) is 18.75, so this ghost stands at y = 139.75.
    EXPECT_NEAR(ring[6].spawn.y, 121.0 + 37.5 * std::sin(30.0 * 0.017453293), 1e-9);
    // Ring 6: radius 75, not turned.
    EXPECT_NEAR(ring[36].spawn.x, STG_CENTER_X + 75.0, 1e-9);
    EXPECT_NEAR(ring[36].spawn.y, 121.0, 1e-9);
}

TEST_F(StageScriptTest, StageOneWaitsForTheMidBossWhenItOutlastsTheHold)
{
    auto* stage = enterStage<Stage1>(0);
    stage->midBossDefeated = false;
    // The same 1520 calls that reach 1881 once the mid-boss has fallen, plus 500 more, must leave
    // the script at 1880. Starting at 1861 skips the call that makes the mid-boss.
    runFrom(stage, 1861, 1861, 1501 + 19 + 500);
    EXPECT_TRUE(spawns.empty());
    EXPECT_EQ(stage->scriptFrame, 1880);
}

TEST_F(StageScriptTest, OrbStreamRestartsAtFrame639AndWindowBMakesSixSpawnsAfterItsWait)
{
    auto* stage = enterStage<Stage2>(1);
    // A value in the middle of a count, so that a timer that merely ran on would show 41 instead
    // of the 1 expected after the restart.
    stage->orbStreamTimer = 40;
    runFrom(stage, 639, 639, 1);
    ASSERT_EQ(spawnsOf("Onmyou2_1").size(), 1u);
    EXPECT_EQ(stage->orbStreamCount, 1);
    EXPECT_EQ(stage->orbStreamTimer, 1);

    spawns.clear();
    // Runs by script frame and not by a number of calls, so the length of the wait does not matter
    // here.
    while (stage->scriptFrame < 785)
        stage->updateScript();
    const auto orbs = spawnsOf("Onmyou2_1");
    ASSERT_EQ(orbs.size(), 6u);
    // One orb from the restart and six from this window.
    EXPECT_EQ(stage->orbStreamCount, 7);
    EXPECT_EQ(orbs[4].spawn.glow, 2); // the fifth orb since the restart
    EXPECT_EQ(orbs[0].spawn.colour, "RED");
}

TEST_F(StageScriptTest, DifficultyDecidesTheOrbPairsAndTheCrowCount)
{
    struct Case {
        const char* difficulty;
        std::size_t orbsPerSpawn;
        std::size_t crows;
    };
    const Case cases[] = {{"EASY", 1, 48}, {"NORMAL", 1, 96}, {"LUNATIC", 2, 96}, {"ABYSS", 2, 96}};
    auto* stage = enterStage<Stage2>(1);
    for (const Case& c : cases) {
        // The difficulty is changed on the running scene, so one entered stage serves all cases:
        // the script has to read it at each call.
        g_stgScene->difficulty = difficultyFromName(c.difficulty);
        spawns.clear();
        // Set to zero so that the single call at 1235 is one that spawns.
        stage->orbStreamTimer = 0;
        runFrom(stage, 1235, 1235, 1);
        EXPECT_EQ(spawnsOf("Onmyou2_1").size(), c.orbsPerSpawn) << c.difficulty;

        spawns.clear();
        // The script holds for 480 of the 481 calls; 96 crows are one per five calls on average,
        // and EASY gets half as many.
        runFrom(stage, 1625, 2000, 481);
        EXPECT_EQ(spawnsOf("Karasu2_1").size(), c.crows) << c.difficulty;
        EXPECT_EQ(stage->scriptFrame, 1626);
    }
}

TEST_F(StageScriptTest, StageTwoPartsTheCloudsWhenTheBossChainLeavesAnEmptyList)
{
    auto* stage = enterStage<Stage2>(1);
    auto enemy = std::make_shared<IdleEnemy>();
    // Put into the list by hand because the fixture's maker returns no enemy unless keepEnemies is
    // set.
    g_enemyList->enemies.push_back(enemy);
    runFrom(stage, 3760, 9000, 5);
    EXPECT_EQ(stage->scriptFrame, 3760);
    EXPECT_FALSE(stage->cloudsParting);
    g_enemyList->enemies.clear();
    // The call that first finds the list empty both parts the clouds and moves on.
    stage->updateScript();
    EXPECT_TRUE(stage->cloudsParting);
    EXPECT_EQ(stage->scriptFrame, 3761);

    // The last case asks for the next stage once and stays on its frame.
    runFrom(stage, 4060, 9000, 1);
    EXPECT_TRUE(g_stgScene->nextStageRequested);
    EXPECT_EQ(stage->scriptFrame, 4060);
    // Withdrawn because a game step with the request still set would change the stage.
    g_stgScene->nextStageRequested = false;
}

TEST_F(StageScriptTest, StageThreeFairyColumnsWalkInFromBothSides)
{
    auto* stage = enterStage<Stage3>(2);
    runFrom(stage, 870, 2000, 361);
    const auto fairies = spawnsOf("Fairy3_1");
    ASSERT_EQ(fairies.size(), 8u + 13u);
    std::vector<double> left;
    std::vector<double> right;
    for (const auto& record : fairies)
        (record.spawn.extra[0] != 0.0 ? left : right).push_back(record.spawn.x);
    ASSERT_EQ(left.size(), 8u);
    ASSERT_EQ(right.size(), 13u);
    // Eight fairies in steps of 48 span 32 to 368; from the right, thirteen in steps of 32 span
    // 416 down to 32. Only the ends of each column are checked.
    EXPECT_EQ(left.front(), 32.0);
    EXPECT_EQ(left.back(), 368.0);
    EXPECT_EQ(right.front(), 416.0);
    EXPECT_EQ(right.back(), 32.0);
}

TEST_F(StageScriptTest, StageThreeHoldsItsFollowUpWavesUntilTheMidBossFalls)
{
    auto* stage = enterStage<Stage3>(2);
    stage->midBossDefeated = false;
    // The last calls find the script waiting at 1840, and neither the hold nor the wait may send
    // anything while the mid-boss stands.
    runFrom(stage, 1831, 3000, 1801 + 9 + 50);
    EXPECT_TRUE(spawns.empty());
    EXPECT_EQ(stage->scriptFrame, 1840);
    stage->midBossDefeated = true;
    stage->updateScript();
    stage->updateScript();
    EXPECT_TRUE(stage->mistClearing);

    // Defeated during the hold: the rest of it sends fairy pairs, and the
    // first sunflower comes from the right.
    spawns.clear();
    runFrom(stage, 1831, 3000, 1801);
    // 90 pairs over 1800 calls is a pair every 20, and 15 sunflowers is one every 120.
    EXPECT_EQ(spawnsOf("Fairy3_2").size(), 2u * 90u);
    const auto sunflowers = spawnsOf("Sunflower3_3");
    ASSERT_EQ(sunflowers.size(), 15u);
    EXPECT_EQ(sunflowers[0].spawn.extra[0], 0.0);
    EXPECT_EQ(sunflowers[1].spawn.extra[0], 1.0);
}

// Gives the case table a plain function for each phase type. A class derived from T matches too,
// and a null pointer gives false.
template <class T>
bool isA(const EnemyBase* enemy)
{
    return dynamic_cast<const T*>(enemy) != nullptr;
}

TEST_F(StageScriptTest, BossPhasesJoinTheLiveListAtTheirPlacesOnTheirFrame)
{
    struct Case {
        int stage;
        int frame;
        const char* phase;
        std::function<bool(const EnemyBase*)> is;
        double x;
        double y;
    };
    // Rows must stay sorted by stage, because the loop only ever advances and cannot return to an
    // earlier one.
    const Case cases[] = {
        {0, 1860, "TarrowM_attack1", isA<TarrowM_attack1>, STG_LEFT - 86.0, 330.0},
        {0, 2480, "Tarrow_begintalk", isA<Tarrow_begintalk>, STG_RIGHT + 86.0, 330.0},
        {0, 2620, "Tarrow_break", isA<Tarrow_break>, -9999.0, 0.0},
        {1, 1623, "TarrowM2_begintalk", isA<TarrowM2_begintalk>, STG_CENTER_X, STG_CENTER_Y},
        {1, 3740, "Lisket_begintalk", isA<Lisket_begintalk>, STG_CENTER_X + 96.0, -164.0},
        {1, 3880, "Lisket_break", isA<Lisket_break>, -10000.0, 0.0},
        {2, 1830, "NerelM_spell1", isA<NerelM_spell1>, STG_LEFT - 86.0, 330.0},
        {2, 2500, "Nerel_begintalk", isA<Nerel_begintalk>, -9999.0, -9999.0},
        {2, 2640, "Vossa_break", isA<Vossa_break>, -9999.0, 0.0},
    };
    enterGame();
    int stageIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        for (; stageIndex < c.stage; ++stageIndex)
            advanceStage();
        // Removes the previous phase and whatever the stage change brought, so the single enemy
        // found afterwards comes from this one call.
        g_enemyList->enemies.clear();
        g_enemyList->pending.clear();
        runFrom(g_stage.get(), c.frame, 5000, 1);
        // Straight into the live list, so the enemy update of this very frame
        // already reaches it.
        EXPECT_TRUE(g_enemyList->pending.empty());
        ASSERT_EQ(g_enemyList->enemies.size(), 1u);
        const EnemyBase* phase = g_enemyList->enemies[0].get();
        EXPECT_TRUE(c.is(phase));
        EXPECT_EQ(phase->x, c.x);
        EXPECT_EQ(phase->y, c.y);
    }
    g_enemyList->enemies.clear();
}

TEST_F(StageScriptTest, WaveBossJoinsTheOpeningTalkOnTheTimedLineAndMovesFromTheNextFrame)
{
    auto* stage = enterStage<Stage3>(2);
    runFrom(stage, 2500, 5000, 1);
    ASSERT_EQ(g_enemyList->enemies.size(), 1u);
    auto* talk = dynamic_cast<Nerel_begintalk*>(g_enemyList->enemies[0].get());
    ASSERT_NE(talk, nullptr);
    // The timed line of the third character's script, shown a frame ago.
    *talk->lineIndex = 5;
    talk->frame = 1;

    // A full game step, unlike the bare script calls above, because the talk has to be updated for
    // the boss to join.
    game.step();
    EXPECT_TRUE(g_enemyList->pending.empty());
    // Searched by type, so its place in the list does not matter. The shared pointer keeps the
    // boss readable after the next step even if the list drops it.
    std::shared_ptr<Vossa_begintalk> vossa;
    for (const auto& enemy : g_enemyList->enemies)
        if (auto found = std::dynamic_pointer_cast<Vossa_begintalk>(enemy))
            vossa = found;
    ASSERT_NE(vossa, nullptr);
    EXPECT_EQ(vossa->frame, 0) << "not updated in the frame it joined";
    EXPECT_EQ(vossa->x, 32.0);
    EXPECT_EQ(vossa->y, -112.0);
    game.step();
    EXPECT_FALSE(vossa->dead);
    EXPECT_EQ(vossa->frame, 1);
    g_enemyList->enemies.clear();
}

} // namespace
} // namespace stage_test
