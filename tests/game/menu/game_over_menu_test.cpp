// The game-over menu: continue, restart and return to the title, and the
// continues-left readout.
#include "game/menu/game_over_page.h"
#include "tests/game/menu/pause_fixture.h"
#include "tests/support/audio_files.h"

namespace pause_test {
namespace {

class GameOverMenuTest : public PauseGameTest {
protected:
    // Loses the last life with a score that stays out of the ranking.
    void loseLastLife()
    {
        const audio_test::Bytes ogg = audio_test::makeOgg(2, 44100, audio_test::tone(1.0, 44100, 2, 440.0, 0.5f));
        game.writeFile("GAMEDATA\\music\\Vantrel01.ogg", std::string(ogg.begin(), ogg.end()));
        scene->score = 1234;
        scene->lives = -1;
        game.step();
        ASSERT_TRUE(scene->paused);
        ASSERT_EQ(current(), page(PausePageTable::GAME_OVER_MENU));
        game.stepFrames(9);
    }
};

TEST_F(GameOverMenuTest, ContinueRefillsLivesAndBombsAndClearsTheScore)
{
    scene->bombs = 0;
    loseLastLife();
    EXPECT_EQ(current()->cursor, 0);
    EXPECT_EQ(countOverlay<EF_credit>(0), 1);
    ASSERT_NE(g_audio->findBGM("PAUSE"), nullptr);

    game.pressKey(DIK_Z);
    game.step();
    game.releaseKey(DIK_Z);
    // The game-over music stops at the decision; play resumes 8 frames on.
    EXPECT_EQ(stepsUntilResumed(), 9);
    EXPECT_EQ(g_audio->findBGM("PAUSE"), nullptr);
    EXPECT_EQ(scene->lives, 2);
    EXPECT_EQ(scene->bombs, 3);
    EXPECT_EQ(scene->score, 0u);
    EXPECT_EQ(scene->continues, 4);
    game.step();
    EXPECT_EQ(countOverlay<EF_credit>(0), 0);
}

TEST_F(GameOverMenuTest, WithoutContinuesTheContinueLineCannotBeReached)
{
    scene->continues = 0;
    loseLastLife();
    EXPECT_EQ(current()->cursor, 1);
    tap(DIK_UP);
    EXPECT_EQ(current()->cursor, 4);
    tap(DIK_DOWN);
    EXPECT_EQ(current()->cursor, 1);
    // The pause key does nothing here.
    tap(DIK_ESCAPE);
    game.stepFrames(20);
    EXPECT_TRUE(scene->paused);
    EXPECT_FALSE(current()->closing);
}

TEST_F(GameOverMenuTest, RestartLineStartsANewGameAndTheManualLineDoesNotLockTheMenu)
{
    loseLastLife();
    tap(DIK_UP);
    tap(DIK_UP);
    EXPECT_EQ(current()->cursor, 3);
    tap(DIK_Z);
    game.stepFrames(30);
    // Still in use: move on to restart.
    tap(DIK_DOWN);
    EXPECT_EQ(current()->cursor, 4);
    game.pressKey(DIK_Z);
    game.step();
    game.releaseKey(DIK_Z);
    EXPECT_EQ(stepsUntilResumed(), 28);
    EXPECT_EQ(g_audio->findBGM("PAUSE"), nullptr);
    EXPECT_EQ(scene->lives, 2);
    EXPECT_EQ(scene->continues, 5);
    EXPECT_TRUE(scene->restarted);
}

TEST_F(GameOverMenuTest, TitleLineReturnsToTheTitleScene)
{
    loseLastLife();
    tap(DIK_DOWN);
    ASSERT_EQ(current()->cursor, 1);
    tap(DIK_Z);
    game.stepFrames(155);
    EXPECT_EQ(game.sceneManager().current, game.sceneManager().scenes[SceneManager::TITLE_SCENE].get());
}

} // namespace
} // namespace pause_test
