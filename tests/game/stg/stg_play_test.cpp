// The shooting scene inside the whole program: entered from the scene
// controller and driven by the main loop and the keyboard.
#include <gtest/gtest.h>

#include <platform/dinput.h>

#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/framework/scene_manager.h"
#include "game/stg/stg_scene.h"
#include "tests/game/stg/shooting_game_fixture.h"

namespace stg_test {
namespace {

class StgPlayTest : public ShootingGameTest {
protected:
    StgPlayTest()
        : ShootingGameTest("POMELIN", "HARD")
    {
    }
};

TEST_F(StgPlayTest, EnteringStartsAGameThatTheMainLoopPlaysAndTheEscapeKeyPauses)
{
    enterShootingScene();
    ASSERT_NE(g_player, nullptr);
    ASSERT_NE(g_stage, nullptr);
    EXPECT_EQ(getDifficulty(), "HARD");
    EXPECT_EQ(g_stgScene->lives, 2);
    EXPECT_EQ(g_shotSizeTable.size(), 23u);

    game.stepFrames(119);
    EXPECT_EQ(g_stgScene->frame, 119);
    EXPECT_EQ(g_stage->scriptFrame, 119);
    game.pressKey(DIK_ESCAPE);
    game.step();
    EXPECT_FALSE(g_stgScene->paused);
    game.step();
    EXPECT_TRUE(g_stgScene->paused);
    // Held on, the key pauses nothing more, and play stands still.
    game.stepFrames(10);
    EXPECT_EQ(g_stgScene->frame, 121);
    EXPECT_EQ(g_stage->scriptFrame, 121);
}

TEST_F(StgPlayTest, GameOverRecordsThePlayOnce)
{
    enterShootingScene();
    game.stepFrames(30);
    g_stgScene->lives = -1;
    game.stepFrames(5);
    EXPECT_TRUE(g_stgScene->paused);
    EXPECT_EQ(readSaveDataRecord().playCount, 1);
    EXPECT_EQ(readMusicUnlockFile().unlocked[3], 1);
    EXPECT_EQ(g_stgScene->playedFrames, 30);

    // A continue resumes play.
    g_stgScene->paused = false;
    g_stgScene->continueGame();
    game.stepFrames(3);
    EXPECT_EQ(g_stgScene->lives, 2);
    EXPECT_EQ(g_stgScene->continues, 4);
    EXPECT_EQ(g_stgScene->playedFrames, 3);
}

} // namespace
} // namespace stg_test
