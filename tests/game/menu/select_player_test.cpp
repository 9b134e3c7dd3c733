// The character page and the start of a game: the chosen character and
// difficulty reach the shooting scene.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/scene_change_effects.h"
#include "game/menu/difficulty_page.h"
#include "game/menu/select_player_page.h"
#include "game/stg/stg_scene.h"
#include "tests/game/menu/title_fixture.h"

using namespace title_test;

namespace {

class SelectPlayerTest : public TitleTest {
protected:
    // Through the main menu and the difficulty page (rightPresses from
    // NORMAL) to the character page reading its keys.
    void reachCharacterPage(int rightPresses)
    {
        reachMainMenu();
        openFromMainMenu(0);
        game.stepFrames(31);
        for (int i = 0; i < rightPresses; ++i)
            tapThenWait(KEY_RIGHT, 31);
        tapThenWait(KEY_DECIDE, 30);
        ASSERT_EQ(title().currentPageIndex, TitleScene::SELECT_PLAYER_PAGE);
        game.stepFrames(25);
        sounds.clear();
    }

    SelectPlayerPage& playerPage() const
    {
        return *static_cast<SelectPlayerPage*>(page(TitleScene::SELECT_PLAYER_PAGE));
    }

    template <class T>
    static int countIn(int layer)
    {
        int n = 0;
        for (const auto& effect : g_effectManager->layers[static_cast<std::size_t>(layer)])
            n += dynamic_cast<T*>(effect.get()) != nullptr;
        return n;
    }
};

} // namespace

TEST_F(SelectPlayerTest, ChosenCharacterAndDifficultyStartTheGameAfter180Frames)
{
    reachCharacterPage(1); // HARD
    tap(KEY_RIGHT); // HALDE
    EXPECT_EQ(playerPage().cursor, 1);
    tap(KEY_DECIDE);
    EXPECT_EQ(scenes().playSettings->playerName, "HALDE");
    EXPECT_EQ(scenes().playSettings->difficultyName, "HARD");

    game.stepFrames(28);
    EXPECT_EQ(countIn<EF_change_scene_stencil>(7), 0);
    game.step(); // decision frame 30
    EXPECT_EQ(countIn<EF_change_scene_stencil>(7), 2);
    EXPECT_EQ(countIn<EF_change_scene_back>(1), 1);
    EXPECT_EQ(countIn<EF_load_string>(1), 1);
    EXPECT_EQ(countIn<EF_water_ripple>(1), 1);
    EXPECT_EQ(sounds.back(), "SMALL_NOISE");

    game.stepFrames(149);
    EXPECT_EQ(scenes().current, g_titleScene);
    game.step(); // decision frame 180
    ASSERT_EQ(scenes().current, g_stgScene);
    EXPECT_EQ(g_stgScene->playerName(), "HALDE");
    EXPECT_EQ(getDifficulty(), "HARD");
    // The transition's tail runs on into play on the kept layer 1.
    EXPECT_EQ(countIn<EF_change_scene_back>(1), 1);
    EXPECT_EQ(countIn<EF_player>(4), 0);
}

TEST_F(SelectPlayerTest, MovesWrapAndAreAtLeastTwentyFramesApart)
{
    reachCharacterPage(0);
    struct Case {
        BYTE key;
        int cursor;
    };
    // Left and up go back, right and down forward; Ferrin and Pomelin are
    // neighbours through the wrap.
    const Case cases[] = {{KEY_LEFT, 2}, {KEY_UP, 1}, {KEY_RIGHT, 2}, {KEY_DOWN, 0}};
    for (const Case& c : cases) {
        tap(c.key);
        EXPECT_EQ(playerPage().cursor, c.cursor);
        // A tap inside the 20 frames after a move does nothing.
        tap(c.key);
        EXPECT_EQ(playerPage().cursor, c.cursor);
        game.stepFrames(18);
    }
    EXPECT_EQ(sounds, std::vector<std::string>(4, "SELECT"));

    // Holding moves at held counts 1, 40 and 60.
    sounds.clear();
    hold(KEY_RIGHT, 60);
    EXPECT_EQ(sounds.size(), 3u);
    EXPECT_EQ(playerPage().cursor, 0);
}

TEST_F(SelectPlayerTest, AMoveSendsTheOldPortraitAndBoardAway)
{
    reachCharacterPage(0);
    EXPECT_EQ(countIn<EF_player>(4), 1);
    tap(KEY_LEFT);
    ASSERT_EQ(countIn<EF_player>(4), 2);
    const auto* old = dynamic_cast<EF_player*>(g_effectManager->layers[4][1].get());
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->leaving);
    EXPECT_TRUE(old->backwards);
    // The new board comes up from below, the old one leaves upward.
    for (const auto& effect : g_effectManager->layers[4])
        if (auto* board = dynamic_cast<EF_player_board*>(effect.get())) {
            EXPECT_FALSE(board->movingDown);
        }
    game.stepFrames(16);
    EXPECT_EQ(countIn<EF_player>(4), 1);
    EXPECT_EQ(countIn<EF_player_board>(4), 1);
}

TEST_F(SelectPlayerTest, MoveAndDecideOnOneFrameChooseTheNewCharacter)
{
    reachCharacterPage(0);
    game.pressKey(KEY_DOWN);
    game.pressKey(KEY_DECIDE);
    game.step();
    game.releaseAllKeys();
    game.step();
    EXPECT_EQ(playerPage().cursor, 1);
    EXPECT_TRUE(playerPage().closing);
    EXPECT_EQ(scenes().playSettings->playerName, "HALDE");
    EXPECT_EQ(sounds, (std::vector<std::string>{"SELECT", "DECIDE"}));
}

TEST_F(SelectPlayerTest, CancelReturnsToTheDifficultyPageWithNewPlaySettings)
{
    reachCharacterPage(2); // LUNATIC
    const auto settings = scenes().playSettings;
    tapThenWait(KEY_CANCEL, 16);
    EXPECT_EQ(countIn<EF_selected_difficulty>(2), 0) << "the chosen plate rose and faded";
    game.stepFrames(13);
    ASSERT_EQ(title().currentPageIndex, TitleScene::DIFFICULTY_PAGE);
    ASSERT_NE(scenes().playSettings, nullptr);
    EXPECT_NE(scenes().playSettings, settings);
    EXPECT_TRUE(scenes().playSettings->difficultyName.empty());
    EXPECT_EQ(page(TitleScene::DIFFICULTY_PAGE)->cursor, 3);
    EXPECT_FALSE(playerPage().closing);
}
