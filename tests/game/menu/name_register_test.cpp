// Name entry after a game over whose score ranks: the grid, the editing of
// the entry row and the name written into the ranking file.
#include <filesystem>

#include "game/framework/save_data.h"
#include "game/menu/name_register.h"
#include "game/menu/ranking_display.h"
#include "tests/game/menu/pause_fixture.h"

namespace pause_test {
namespace {

// The grid is 13 cells wide and 7 high, numbered 0 to 90 row by row, and each move wraps within
// its own column or row. Up from 0 lands on 78, the foot of column 0; left from 13 lands on 25,
// the end of the same row, not on 12.
TEST(NameGrid, MovesWrapAroundTheGrid)
{
    struct Case {
        int (*move)(int);
        int from;
        int to;
    };
    const Case cases[] = {{nameGridUp, 0, 78}, {nameGridUp, 20, 7}, {nameGridDown, 90, 12}, {nameGridDown, 5, 18},
        {nameGridLeft, 13, 25}, {nameGridLeft, 90, 89}, {nameGridRight, 25, 13}, {nameGridRight, 90, 78}};
    for (const Case& c : cases)
        EXPECT_EQ(c.move(c.from), c.to) << c.from;
}

class NameRegisterTest : public PauseGameTest {
protected:
    // 550000 enters the default FERRIN / NORMAL ranking at place 5.
    void loseLastLifeWithARankingScore()
    {
        // The score has to be in place before the step below, because that single pass ends the
        // game and opens the name page.
        scene->score = 550000;
        scene->lives = -1;
        game.step();
        ASSERT_EQ(current(), page(PausePageTable::NAME_REGISTER));
        entry = dynamic_cast<PauseNameRegisterPage*>(current());
        ASSERT_NE(entry, nullptr);
        // Nine frames pass before the first key, the same wait that openPauseMenu gives the pause
        // menu.
        game.stepFrames(9);
        // Counted once the page is open, so a later difference comes from the entry itself.
        messagesBefore = game.messages().size();
    }
    // Borrowed from the pause page table, which owns the page; null until
    // loseLastLifeWithARankingScore has run.
    PauseNameRegisterPage* entry = nullptr;
    std::size_t messagesBefore = 0;
};

TEST_F(NameRegisterTest, TypedNameIsWrittenIntoTheNewEntryAndTheMenuFollows)
{
    loseLastLifeWithARankingScore();
    EXPECT_EQ(entry->entryRow, 5);
    EXPECT_EQ(countOverlay<EF_score_ranking_list>(0), 10);
    // One effect for each cell of the grid, 13 x 7 = 91.
    EXPECT_EQ(countOverlay<EF_name_register>(0), 91);

    tap(DIK_Z); // cell 0
    tap(DIK_LEFT); // cell 12
    tap(DIK_Z);
    tap(DIK_X); // cancel deletes the 12 again
    EXPECT_EQ(entry->length, 1);
    EXPECT_EQ(entry->names[5][1], NAME_PLACEHOLDER);
    tap(DIK_Z);
    // Up from 12 in the top row wraps to the bottom of the last column, 78 + 12 = 90.
    tap(DIK_UP); // cell 90, END
    ASSERT_EQ(entry->getCursor(), NAME_CELL_END);
    tap(DIK_Z);
    EXPECT_TRUE(entry->isClosing());

    const auto block = readScoreBlock(0, 1);
    const std::array<std::uint16_t, 8> expected = {0, 12, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(block[5].name, expected);
    EXPECT_EQ(block[5].score, 550000u);
    // The row above keeps its placeholder, so the name went into row 5 and did not spill into its
    // neighbour.
    EXPECT_EQ(block[4].name[0], NAME_PLACEHOLDER);

    // The grid and rows fade within 10 frames; the menu comes 20 after END.
    game.stepFrames(10);
    EXPECT_EQ(countOverlay<EF_name_register>(0), 0);
    EXPECT_EQ(countOverlay<EF_score_ranking_list>(0), 0);
    game.stepFrames(9);
    EXPECT_EQ(current(), page(PausePageTable::NAME_REGISTER));
    game.step();
    EXPECT_EQ(current(), page(PausePageTable::GAME_OVER_MENU));
    EXPECT_EQ(game.messages().size(), messagesBefore);
}

TEST_F(NameRegisterTest, EighthCharacterJumpsToEndAndFurtherOnesAreIgnored)
{
    loseLastLifeWithARankingScore();
    for (int i = 0; i < 8; ++i)
        tap(DIK_Z);
    EXPECT_EQ(entry->length, 8);
    EXPECT_EQ(entry->getCursor(), NAME_CELL_END);
    // Left from END at 90 reaches 89, where Z removes the last character and leaves the cursor in
    // place.
    tap(DIK_LEFT); // delete key
    tap(DIK_Z);
    EXPECT_EQ(entry->length, 7);
    // Two more steps left go from 89 to 87, whose number becomes the new eighth character, at
    // index 7.
    tap(DIK_LEFT);
    tap(DIK_LEFT);
    tap(DIK_Z);
    tap(DIK_Z);
    EXPECT_EQ(entry->length, 8);
    EXPECT_EQ(entry->getCursor(), NAME_CELL_END);
    tap(DIK_LEFT);
    tap(DIK_LEFT);
    tap(DIK_Z);
    EXPECT_EQ(entry->length, 8);
    EXPECT_EQ(entry->names[5][7], 87);
}

TEST_F(NameRegisterTest, NameThatCannotBeWrittenIsReportedAndTheMenuStillFollows)
{
    loseLastLifeWithARankingScore();
    // The file goes only after the page has opened, so the write at END is what fails.
    std::filesystem::remove(game.file(SCORES_SVD_PATH));
    tap(DIK_UP); // cell 78
    // Twelve steps right cross the bottom row from 78 to 90 without wrapping.
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    tap(DIK_RIGHT);
    ASSERT_EQ(entry->getCursor(), NAME_CELL_END);
    tap(DIK_Z);
    ASSERT_EQ(game.messages().size(), messagesBefore + 1);
    EXPECT_EQ(game.messages().back(), NAME_SAVE_FAILED_MESSAGE);
    // A failed save must not leave a new ranking file behind.
    EXPECT_FALSE(std::filesystem::exists(game.file(SCORES_SVD_PATH)));
    game.stepFrames(20);
    EXPECT_EQ(current(), page(PausePageTable::GAME_OVER_MENU));
}

} // namespace
} // namespace pause_test

namespace pause_test {
namespace {

// Title page 13 after a finished game: the same entry, laid out 100 to the
// right, then the main menu's music and no play settings.
TEST(TitleNameRegister, NameIsWrittenAndThePlaySettingsAreReleased)
{
    testing_support::HeadlessGame game;
    ASSERT_TRUE(game.start());
    auto settings = std::make_shared<ReplayData>();
    settings->playerName = "HALDE";
    settings->difficultyName = "HARD";
    game.sceneManager().playSettings = settings;
    g_stgScene->difficulty = Difficulty::Hard;
    g_stgScene->score = 2000000;
    // The score is ranked before the page is entered; 2000000 takes the top place, which entryRow
    // 0 confirms below. Indices 1 and 2 go with the HALDE and HARD settings above and are used
    // again to read the block back.
    ASSERT_EQ(registerScore(1, 2, 2000000, 1, 0, currentScoreDate()), ScoreRegistration::Ranked);

    TitleScene* title = g_titleScene;
    auto* entry = dynamic_cast<NameRegisterPage*>(title->pages[NameRegisterPage::PAGE_NUMBER].get());
    ASSERT_NE(entry, nullptr);
    // Emptied first because the size check below counts everything on the layer, whatever its
    // class.
    g_effectManager->clearLayer(2);
    title->currentPage = entry;
    // The page is entered by hand through a pointer to the scene's page index, which then holds
    // this page's number.
    entry->enter(&title->currentPageIndex, 0);
    EXPECT_EQ(title->currentPageIndex, NameRegisterPage::PAGE_NUMBER);
    game.stepFrames(9);
    EXPECT_EQ(entry->entryRow, 0);
    EXPECT_EQ(g_effectManager->layers[2].size(), 1u + 10u + 91u);

    // END at once stores eight spaces.
    for (BYTE key : {DIK_UP, DIK_LEFT, DIK_Z}) {
        // Up goes from 0 to 78 and left wraps to 90, so Z lands on END with nothing typed. The
        // release gets its own step, as in the pause fixture's tap.
        game.pressKey(key);
        game.step();
        game.releaseKey(key);
        game.step();
    }
    ASSERT_TRUE(entry->isClosing());
    std::array<std::uint16_t, 8> spaces;
    spaces.fill(NAME_SPACE);
    EXPECT_EQ(readScoreBlock(1, 2)[0].name, spaces);
    game.stepFrames(20);
    // The local shared pointer still holds the settings, so this checks that the scene manager
    // dropped its reference, not that they were destroyed.
    EXPECT_EQ(game.sceneManager().playSettings, nullptr);
    EXPECT_EQ(g_effectManager->layers[2].size(), 0u);
}

} // namespace
} // namespace pause_test
