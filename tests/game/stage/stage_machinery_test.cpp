// The script machinery every stage shares: holds, the waits for the
// mid-boss and for an empty enemy list, and the hand-over from stage to
// stage up to the end of the game.
#include <gtest/gtest.h>

#include "game/framework/fade_effects.h"
#include "game/framework/save_data.h"
#include "game/menu/title_scene.h"
#include "game/stage/stage1.h"
#include "game/stage/stage2.h"
#include "game/stage/stage3.h"
#include "tests/game/stage/stage_test_fixture.h"

namespace stage_test {
namespace {

// A stage whose script is one hold at frame 150.
class HoldingStage : public Stage {
public:
    HoldingStage()
        : Stage(nullptr)
    {
    }
    void updateScript() override
    {
        if (scriptFrame == 150) {
            released = hold(450);
            if (!released)
                waveCounter += 1;
        }
        totalFrames += 1;
        if (!holding)
            scriptFrame += 1;
    }
    void updateBackground() override {}
    void drawBackground() override {}
    void drawForeground() override {}
    void loadBackground() override {}
    void releaseBackground() override {}
    void loadBossResources() override {}
    void loadTalkResources() override {}
    void releaseBossResources() override {}
    void releaseTalkResources() override {}

    bool released = false;
};

TEST(StageHold, KeepsItsFrameForOneCallMoreThanItsLengthThenClearsTheWaveCounters)
{
    HoldingStage stage;
    stage.scriptFrame = 150;
    for (int call = 1; call <= 450; ++call) {
        stage.updateScript();
        ASSERT_EQ(stage.scriptFrame, 150);
        ASSERT_EQ(stage.holdCounter, call);
        ASSERT_FALSE(stage.released);
    }
    EXPECT_EQ(stage.waveCounter, 450);
    stage.waveCounter2 = 7;
    stage.updateScript();
    EXPECT_TRUE(stage.released);
    EXPECT_EQ(stage.scriptFrame, 151);
    EXPECT_EQ(stage.totalFrames, 451);
    EXPECT_EQ(stage.holdCounter, 0);
    EXPECT_EQ(stage.waveCounter, 0);
    EXPECT_EQ(stage.waveCounter2, 0);
}

class StageMachineryTest : public StageGameTest {};

TEST_F(StageMachineryTest, MidBossWaitHoldsUntilTheFlagAndTheEmptyListWaitIgnoresThePendingQueue)
{
    enterGame();
    auto* stage = dynamic_cast<Stage1*>(g_stage.get());
    ASSERT_NE(stage, nullptr);
    game.step();

    stage->scriptFrame = 1880;
    stage->midBossDefeated = false;
    game.stepFrames(50);
    EXPECT_EQ(stage->scriptFrame, 1880);
    stage->midBossDefeated = true;
    game.step();
    EXPECT_EQ(stage->scriptFrame, 1881);

    // A live enemy holds the wait after the boss fight; one that is only
    // queued does not.
    auto enemy = std::make_shared<IdleEnemy>();
    g_enemyList->enemies.push_back(enemy);
    stage->scriptFrame = 2500;
    game.stepFrames(10);
    EXPECT_EQ(stage->scriptFrame, 2500);
    enemy->dead = true;
    game.stepFrames(2);
    EXPECT_GT(stage->scriptFrame, 2500);

    stage->scriptFrame = 2621;
    stage->updateScript(); // outside the scene update: the queue is not committed
    g_enemyList->pending.push_back(std::make_shared<IdleEnemy>());
    stage->scriptFrame = 2621;
    stage->updateScript();
    EXPECT_EQ(stage->scriptFrame, 2622);
    g_enemyList->pending.clear();
}

TEST_F(StageMachineryTest, PausingStopsTheScriptInTheMiddleOfAHold)
{
    enterGame();
    runToScriptFrame(150);
    game.stepFrames(100);
    const int hold = g_stage->holdCounter;
    const int total = g_stage->totalFrames;
    ASSERT_EQ(g_stage->scriptFrame, 150);
    g_stgScene->paused = true;
    game.stepFrames(30);
    EXPECT_EQ(g_stage->holdCounter, hold);
    EXPECT_EQ(g_stage->totalFrames, total);
    g_stgScene->paused = false;
    game.step();
    EXPECT_EQ(g_stage->holdCounter, hold + 1);
}

TEST_F(StageMachineryTest, ThreeStagesHandOverTheirResourcesAndTheLastReturnsToTheTitleWithTheRecords)
{
    writeModel("GAMEDATA\\img\\back\\stage1\\spell\\kasa_aka.obj");
    writeModel("GAMEDATA\\img\\back\\stage3\\stage\\ground.obj");
    writeMusic("GAMEDATA\\music\\stage02.ogg");
    enterGame();
    ASSERT_NE(dynamic_cast<Stage1*>(g_stage.get()), nullptr);
    EXPECT_TRUE(hasBuffer("TARROW_DOT_ATTACK_VB_5"));
    EXPECT_FALSE(hasBuffer("TARROW_DOT_ATTACK_VB_6"));
    EXPECT_FALSE(hasBuffer("LISKET_DOT_NORMAL_VB_0"));
    EXPECT_NE(g_graphics->getOBJModel("KASA_RED"), nullptr);

    // The last case of stage 1 asks for the next stage without advancing.
    g_stage->scriptFrame = 3130;
    const int fades = countEffects<EF_fadeIO>(1);
    game.step();
    EXPECT_TRUE(g_stgScene->nextStageRequested);
    EXPECT_EQ(g_stage->scriptFrame, 3130);
    EXPECT_EQ(countEffects<EF_fadeIO>(1), fades + 1);

    // The next update replaces it; the new stage's frame 0 runs at once.
    game.step();
    auto* stage2 = dynamic_cast<Stage2*>(g_stage.get());
    ASSERT_NE(stage2, nullptr);
    EXPECT_EQ(g_stgScene->stageIndex, 1);
    EXPECT_FALSE(g_stgScene->nextStageRequested);
    EXPECT_EQ(stage2->scriptFrame, 1);
    EXPECT_EQ(g_graphics->getOBJModel("KASA_RED"), nullptr);
    EXPECT_TRUE(hasBuffer("TARROW_DOT_ATTACK_VB_5"));
    EXPECT_TRUE(hasBuffer("LISKET_DOT_ATTACK_VB_3"));
    EXPECT_FALSE(hasBuffer("LISKET_DOT_ATTACK_VB_4"));
    ASSERT_NE(g_audio->findBGM("MAIN"), nullptr);

    stage2->scriptFrame = 4060;
    game.step();
    EXPECT_TRUE(g_stgScene->nextStageRequested);
    EXPECT_EQ(stage2->scriptFrame, 4060);
    game.step();
    auto* stage3 = dynamic_cast<Stage3*>(g_stage.get());
    ASSERT_NE(stage3, nullptr);
    EXPECT_EQ(g_stgScene->stageIndex, 2);
    EXPECT_FALSE(hasBuffer("TARROW_DOT_NORMAL_VB_0"));
    EXPECT_FALSE(hasBuffer("LISKET_DOT_NORMAL_VB_0"));
    EXPECT_TRUE(hasBuffer("NEREL_DOT_ATTACK_VB_11"));
    EXPECT_TRUE(hasBuffer("VOSSA_DOT_RIGHT_VB_2"));
    EXPECT_NE(g_graphics->getOBJModel("BACK_GROUND"), nullptr);

    // The end of the game: the player is stopped, then the records are
    // saved and the title scene takes over.
    stage3->scriptFrame = 3000;
    game.step();
    EXPECT_FALSE(g_player->canAct);
    stage3->scriptFrame = 3150;
    const int playsBefore = readSaveDataRecord().playCount;
    game.step();
    EXPECT_EQ(game.sceneManager().current, static_cast<GameScene*>(g_titleScene));
    EXPECT_EQ(readSaveDataRecord().playCount, playsBefore + 1);
    // Still the stage that ran to the end, not a fresh one.
    const auto* endedStage = dynamic_cast<const Stage3*>(g_stage.get());
    ASSERT_NE(endedStage, nullptr);
    EXPECT_GE(endedStage->scriptFrame, 3150);

    // A new game releases every key of stage 3 and starts again at stage 1.
    game.sceneManager().changeScene(1);
    EXPECT_NE(dynamic_cast<Stage1*>(g_stage.get()), nullptr);
    EXPECT_FALSE(hasBuffer("NEREL_DOT_NORMAL_VB_0"));
    EXPECT_FALSE(hasBuffer("VOSSA_DOT_LEFT_VB_0"));
    EXPECT_EQ(g_graphics->getOBJModel("BACK_GROUND"), nullptr);
}

} // namespace
} // namespace stage_test
