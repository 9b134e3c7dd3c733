// The main menu: its opening, the cursor over its six rows, the pages it
// leads to and back, and quitting.
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/fade_effects.h"
#include "game/menu/title_effects.h"
#include "tests/game/menu/title_fixture.h"

using namespace title_test;

TEST_F(TitleTest, OpeningRunsOnceThenTheMenuReadsKeysFromFrame301)
{
    page(TitleScene::LOAD_PAGE)->frame = 269;
    game.step();
    MainMenuPage& menu = mainMenu();
    // First visit: clouds and the long fade-in.
    EXPECT_EQ(g_effectManager->layers[0].size(), 20u);
    ASSERT_EQ(g_effectManager->layers[1].size(), 1u);
    const auto* fade = dynamic_cast<EF_fadeIO*>(g_effectManager->layers[1][0].get());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->delay, 180);

    // Two puffs of smoke a frame for 60 frames, the logo at 90, the
    // portrait at 210, and at 270 the trial caption, the subtitle and the
    // six rows.
    auto countOf = [](auto* sample) {
        using T = std::remove_pointer_t<decltype(sample)>;
        int n = 0;
        for (const auto& effect : g_effectManager->layers[1])
            n += dynamic_cast<T*>(effect.get()) != nullptr;
        return n;
    };
    game.step();
    EXPECT_EQ(countOf(static_cast<EF_smoke*>(nullptr)), 2);
    game.stepFrames(298);
    EXPECT_EQ(countOf(static_cast<EF_smoke*>(nullptr)), 0);
    EXPECT_EQ(countOf(static_cast<EF_title_logo*>(nullptr)), 1);
    EXPECT_EQ(countOf(static_cast<EF_title_ferrin*>(nullptr)), 1);
    EXPECT_EQ(countOf(static_cast<EF_title_menu*>(nullptr)), 6);
    EXPECT_EQ(menu.frame, 299);

    // The update with frame 300 still ignores keys; 301 reads them.
    tap(KEY_DOWN);
    EXPECT_EQ(menu.cursor, MainMenuPage::START);
    EXPECT_EQ(menu.frame, 301);
    tap(KEY_DOWN);
    EXPECT_EQ(menu.cursor, MainMenuPage::PLAYER_DATA);
    EXPECT_EQ(sounds, std::vector<std::string>{"SELECT"});

    // Back from a page: no second opening.
    menu.cursor = MainMenuPage::START;
    openFromMainMenu(0);
    game.stepFrames(31);
    tapThenWait(KEY_CANCEL, 29);
    EXPECT_EQ(title().currentPage, &menu);
    EXPECT_EQ(menu.frame, MainMenuPage::RESUME_FRAME);
    game.stepFrames(40);
    EXPECT_EQ(countOf(static_cast<EF_title_logo*>(nullptr)), 1);
    EXPECT_EQ(countOf(static_cast<EF_smoke*>(nullptr)), 0);
}

TEST_F(TitleTest, CursorCyclesThroughTheSixRowsBothWays)
{
    reachMainMenu();
    const std::vector<int> down = {5, 6, 8, 9, 10, 0};
    for (int expected : down) {
        tap(KEY_DOWN);
        EXPECT_EQ(mainMenu().cursor, expected);
    }
    const std::vector<int> up = {10, 9, 8, 6, 5, 0};
    for (int expected : up) {
        tap(KEY_UP);
        EXPECT_EQ(mainMenu().cursor, expected);
    }
    EXPECT_EQ(sounds, std::vector<std::string>(12, "SELECT"));
}

TEST_F(TitleTest, HoldingUpRepeatsEveryEightFramesAfterThirty)
{
    reachMainMenu();
    hold(KEY_UP, 40);
    // Fired at held counts 1, 32 and 40.
    EXPECT_EQ(sounds.size(), 3u);
    EXPECT_EQ(mainMenu().cursor, MainMenuPage::CONFIG);
}

TEST_F(TitleTest, CancelGoesToQuitAndQuitEndsTheProgramFifteenFramesLater)
{
    reachMainMenu();
    tap(KEY_DOWN);
    tap(KEY_PAUSE);
    EXPECT_EQ(mainMenu().cursor, MainMenuPage::QUIT);
    EXPECT_FALSE(mainMenu().quitRequested);
    // Cancel on Quit quits, with the cancel sound.
    tap(KEY_CANCEL);
    EXPECT_TRUE(mainMenu().quitRequested);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SELECT", "CANCEL", "CANCEL"}));

    // No more input while quitting; the window goes after 15 frames.
    tap(KEY_UP);
    EXPECT_EQ(mainMenu().cursor, MainMenuPage::QUIT);
    game.stepFrames(12);
    EXPECT_TRUE(game.running());
    EXPECT_TRUE(game.runUntilQuit(10));
}

TEST_F(TitleTest, EachRowLeadsToItsPageAndBackKeepingTheCursor)
{
    reachMainMenu();
    struct Row {
        int downPresses;
        int cell;
        int page;
        int cancelsBack;
        int framesBack;
    };
    // Configuration needs two cancels (to its back row, then out).
    const Row rows[] = {{0, MainMenuPage::START, TitleScene::DIFFICULTY_PAGE, 1, 30},
        {3, MainMenuPage::CONFIG, TitleScene::CONFIG_PAGE, 2, 30},
        {4, MainMenuPage::MANUAL, TitleScene::MANUAL_PAGE, 1, 15}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        mainMenu().cursor = MainMenuPage::START;
        openFromMainMenu(row.downPresses);
        ASSERT_EQ(title().currentPageIndex, row.page);
        EXPECT_EQ(title().currentPage, page(row.page));
        game.stepFrames(40);
        for (int i = 0; i < row.cancelsBack; ++i)
            tap(KEY_CANCEL);
        game.stepFrames(row.framesBack);
        ASSERT_EQ(title().currentPageIndex, TitleScene::MAIN_MENU_PAGE);
        EXPECT_EQ(mainMenu().cursor, row.cell);
        game.stepFrames(30);
    }
}

TEST_F(TitleTest, RowWithoutItsPageLeavesTheMenuOpen)
{
    reachMainMenu();
    title().pages[TitleScene::MUSIC_ROOM_PAGE].reset();
    openFromMainMenu(2);
    EXPECT_EQ(title().currentPageIndex, TitleScene::MAIN_MENU_PAGE);
    EXPECT_FALSE(mainMenu().closing);
}

TEST_F(TitleTest, DecideWinsOverCancelAndEnterDecidesWhileHeld)
{
    reachMainMenu();
    game.pressKey(KEY_DECIDE);
    game.pressKey(KEY_CANCEL);
    game.step();
    game.releaseAllKeys();
    game.step();
    EXPECT_TRUE(mainMenu().closing);
    EXPECT_EQ(mainMenu().cursor, MainMenuPage::START);
    EXPECT_EQ(sounds, std::vector<std::string>{"DECIDE"});
    game.stepFrames(30);
    ASSERT_EQ(title().currentPageIndex, TitleScene::DIFFICULTY_PAGE);

    // Enter held through the change decides again as soon as the next page
    // reads its keys.
    game.stepFrames(10);
    game.pressKey(KEY_ENTER);
    game.stepFrames(25);
    EXPECT_TRUE(page(TitleScene::DIFFICULTY_PAGE)->closing);
}
