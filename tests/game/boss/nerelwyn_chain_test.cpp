// The fish boss's sprite animation, her breaks, hand-overs and escapes, and
// the mid-boss spell card.
#include <cmath>

#include "game/boss/boss_hud_effects.h"
#include "game/boss/boss_presence_effects.h"
#include "game/stg/items.h"
#include "tests/game/boss/nerelwyn_test_fixture.h"

namespace nerelwyn_test {
namespace {

// Checks what links the fish boss's phases: her animation cells, the break or time-out that ends a
// phase, the items dropped and the successor that takes over. Animation is stepped by hand on a
// boss outside the enemy list, and the other tests run frames of the game. A phase that ends is
// dead in that frame, and its successor is in the list one frame later, having already made one
// update. The tests set hp, timeLeft or the entering flag directly to reach an ending without a
// fight.
TEST_F(NerelwynTest, TheIdleLoopPlaysTheLongCellsOnEveryThirdArrivalAndTheAttackPoseEndsAfterCellEleven)
{
    NerelM_escape boss(224.0, 240.0, 0, 0);
    // The loop branches after cell 5. The first arrival goes on to the long cells 8, 9, 10 and
    // back to 3; the second and third go through 6, 7 and 0; the fourth takes the long cells
    // again.
    const int expected[] = {1, 2, 3, 4, 5, 8, 9, 10, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 8};
    for (int cell : expected) {
        boss.animate();
        EXPECT_EQ(boss.animFrame, cell);
    }

    boss.startAttackPose();
    const int pose = boss.poseCounter;
    for (int cell = 1; cell <= 11; ++cell) {
        // Draw comes before animate because the end of the pose is noticed while drawing. After
        // the loop cell 11 is set but not yet drawn, so the pose is still on.
        boss.draw();
        EXPECT_TRUE(boss.attackPose);
        boss.animate();
        EXPECT_EQ(boss.animFrame, cell);
    }
    boss.draw(); // cell 11 is drawn once, then the pose is over
    EXPECT_FALSE(boss.attackPose);
    EXPECT_EQ(boss.animFrame, 0);
    EXPECT_EQ(boss.poseCounter, pose);
}

TEST_F(NerelwynTest, AnAttackBreaksOnceIntoItsHiddenSuccessorWithItemsByTheRainArea)
{
    struct Case {
        bool raining;
        int pieces;
        int rain;
    };
    for (const Case c : {Case{false, 3, 10}, Case{true, 6, 20}}) {
        g_enemyList->enemies.clear();
        g_items->clear();
        scene->raining = c.raining;
        // The area reaches 100 to each side of 224 and she breaks at its centre, so the two cases
        // differ only in the raining flag. Rain doubles both kinds of item, from 3 to 6 and from
        // 10 to 20.
        scene->rainCenterX = 224.0;
        scene->rainWidth = 200.0;
        auto attack = spawn(std::make_shared<Nerel_attack1>(-9999.0, -9999.0, 17, 5));
        attack->entering = false;
        attack->x = 224.0;
        attack->y = 136.0;
        // With no hit points left, the next update breaks the phase.
        attack->hp = 0;
        runFrames(1);
        EXPECT_TRUE(attack->dead);
        EXPECT_TRUE(phases<Nerel_spell1>().empty()) << "the successor joins one frame later";
        int pieces = 0;
        int rain = 0;
        for (const auto& item : *g_items) {
            // The comparison gives 1 when the item is of that class and 0 when it is not, so the
            // sum counts them.
            pieces += dynamic_cast<ItemBombPiece*>(item.get()) != nullptr;
            rain += dynamic_cast<ItemRain*>(item.get()) != nullptr;
        }
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(rain, c.rain);

        runFrames(1);
        auto next = phases<Nerel_spell1>();
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0]->maxHp, 1200);
        // The successor has already run one update when it is first seen: one frame's time is gone
        // from its 60 seconds and its bob counter is one step past the value it took over.
        EXPECT_DOUBLE_EQ(next[0]->timeLeft, 60.0 - 0.0166f);
        EXPECT_EQ(next[0]->bobCounter, attack->bobCounter + 1);
        EXPECT_DOUBLE_EQ(next[0]->x, -9999.0);
        EXPECT_EQ(phases<Nerel_attack1>().size(), 0u);
    }
}

TEST_F(NerelwynTest, ASpellCardThatTimesOutLeavesThroughTheEscapeWhichDivesAtItsFrame)
{
    // A value other than 0 lets the test see that the time-out stops the ground.
    stage3()->groundScrollStep = 0.05;
    auto spell = spawn(std::make_shared<Nerel_spell1>(-9999.0, -9999.0, 3, 4));
    spell->entering = false;
    spell->x = 100.0;
    spell->y = 150.0;
    spell->timeLeft = 0.0;
    runFrames(1);
    EXPECT_TRUE(spell->dead);
    EXPECT_DOUBLE_EQ(stage3()->groundScrollStep, 0.0);
    runFrames(1);
    auto escapes = phases<Nerel_escape>();
    ASSERT_EQ(escapes.size(), 1u);
    EXPECT_DOUBLE_EQ(escapes[0]->x, 100.0);
    EXPECT_DOUBLE_EQ(escapes[0]->y, 150.0);
    EXPECT_TRUE(escapes[0]->intangible);
    // The link reads true while the escape is still there and false after the dive.
    EnemyLink<Nerel_escape> escape(escapes[0]);
    runToFrame(*escapes[0], 90);
    EXPECT_TRUE(escape);
    runFrames(1);
    EXPECT_FALSE(escape) << "dived at its frame 90";
}

TEST_F(NerelwynTest, TheMidBossKeepsItsScheduleAndSetsItsBreathingRing)
{
    const struct {
        const char* difficulty;
        int hp;
    } cases[] = {{"EASY", 1500}, {"ABYSS", 1250}};
    for (const auto& c : cases) {
        useDifficulty(c.difficulty);
        // This one is built only to read its hit points; it never enters the enemy list or runs.
        NerelM_spell1 probe(-100.0, 330.0, 0, 0);
        EXPECT_EQ(probe.maxHp, c.hp) << c.difficulty;
    }

    useDifficulty("NORMAL");
    // She is spawned at the left, at -54, but her first update already puts her at the centre.
    auto boss = spawn(std::make_shared<NerelM_spell1>(-54.0, 330.0, 9, 2));
    runFrames(1);
    EXPECT_DOUBLE_EQ(boss->x, 224.0);
    EXPECT_DOUBLE_EQ(boss->y, 240.0);
    EXPECT_TRUE(boss->intangible);
    runFrames(119); // update 120
    EXPECT_TRUE(boss->intangible);
    runFrames(1); // update 121: declaration
    EXPECT_FALSE(boss->intangible);
    EXPECT_FALSE(boss->spellActive);
    // The declaration lasts 180 updates. Update 301 leaves the card's own counter at 1, so from
    // then on update 301 + n plays card frame n.
    runFrames(180); // update 301: the card starts
    EXPECT_TRUE(boss->spellActive);
    EXPECT_EQ(boss->frame, 1);
    runFrames(1);
    EXPECT_TRUE(boss->attackPose);
    EXPECT_TRUE(boss->damageImmune);
    runFrames(88); // update 390
    EXPECT_TRUE(boss->damageImmune);
    // Card frame 90, which is update 301 + 90. Setting the ring also ends the immunity she has had
    // until now.
    runFrames(1); // update 391: the ring
    EXPECT_FALSE(boss->damageImmune);
    EXPECT_NEAR(boss->ringRadius, -107.395, 1e-3);
    runFrames(30);
    EXPECT_NEAR(boss->ringRadius, -123.0, 1e-3);
    EXPECT_DOUBLE_EQ(boss->x, 224.0);
}

TEST_F(NerelwynTest, TheMidBossBreakTellsTheStageAndLeavesThroughItsEscape)
{
    auto boss = spawn(std::make_shared<NerelM_spell1>(224.0, 240.0, 11, 6));
    // Reset first, so that a true value afterwards can only come from the break.
    g_stage->midBossDefeated = false;
    boss->entering = false;
    boss->hp = 0;
    runFrames(1);
    EXPECT_TRUE(boss->dead);
    EXPECT_TRUE(g_stage->midBossDefeated);
    int bombs = 0;
    for (const auto& item : *g_items)
        bombs += dynamic_cast<ItemBomb*>(item.get()) != nullptr;
    EXPECT_EQ(bombs, 1);
    runFrames(1);
    auto escapes = phases<NerelM_escape>();
    ASSERT_EQ(escapes.size(), 1u);
    EXPECT_DOUBLE_EQ(escapes[0]->x, 224.0);
    EnemyLink<NerelM_escape> escape(escapes[0]);
    // Her escape made its first update, frame 0, when it joined. These 119 play frames 1 to 119,
    // and the next one plays frame 120.
    runFrames(119);
    EXPECT_TRUE(escape);
    runFrames(1);
    EXPECT_FALSE(escape) << "dived at its frame 120";
}

TEST_F(NerelwynTest, WithAnUnknownDifficultyTheMidBossDeclaresButNeverChargesOrSetsTheRing)
{
    useDifficulty("EXTRA");
    auto boss = spawn(std::make_shared<NerelM_spell1>(224.0, 240.0, 0, 0));
    // 400 updates go past both the card's start at 301 and the ring at 391. The card is active,
    // but no pose or ring follows, and so the immunity is never lifted.
    runFrames(400);
    EXPECT_TRUE(boss->spellActive);
    EXPECT_FALSE(boss->attackPose);
    EXPECT_TRUE(boss->damageImmune);
    EXPECT_DOUBLE_EQ(boss->ringRadius, 0.0);
}

} // namespace
} // namespace nerelwyn_test
