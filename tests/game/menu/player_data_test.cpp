// The player data page inside the whole program: its lists follow the
// chosen difficulty, character and view, and a broken history script is
// reported without harm.
#include <filesystem>

#include <platform/dinput.h>

#include <gtest/gtest.h>

#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/menu/player_data_page.h"
#include "game/menu/records_lists.h"
#include "game/menu/result_panels.h"
#include "game/menu/title_scene.h"
#include "tests/support/headless_game.h"

namespace {

class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.start());
        TitleScene* title = g_titleScene;
        ASSERT_NE(title, nullptr);
        g_effectManager->clearLayer(2);
        page = static_cast<PlayerDataPage*>(title->pages[PlayerDataPage::PAGE_NUMBER].get());
        ASSERT_NE(page, nullptr);
        title->currentPage = page;
        page->enter(&title->currentPageIndex, 0);
    }

    void writeHistory(const std::string& text) { game.writeFile(spellHistoryPath(0), text); }

    void tap(BYTE key)
    {
        game.pressKey(key);
        game.step();
        game.releaseKey(key);
        game.step();
    }

    template <class T>
    std::vector<T*> live() const
    {
        std::vector<T*> found;
        for (const auto& effect : g_effectManager->layers[2])
            if (auto* typed = dynamic_cast<T*>(effect.get()); typed && !effect->dead)
                found.push_back(typed);
        return found;
    }

    testing_support::HeadlessGame game;
    PlayerDataPage* page = nullptr;
};

TEST_F(PlayerDataTest, ListsFollowTheDifficultyCharacterAndView)
{
    // Ferrin's spell slot 4 has been tried twice and captured once.
    ASSERT_TRUE(addSpellAttempt(0, 4));
    ASSERT_TRUE(addSpellAttempt(0, 4));
    ASSERT_TRUE(addSpellCapture(0, 4));
    std::string history = "\xEF\xBB\xBFNORMAL\n5,1,2,4\n10,1,6,9\nnot,a,row,here\n";
    for (int i = 0; i < 12; ++i)
        history += std::to_string(20 + i) + ",2,3,20\r\n";
    history += "END\nHARD\n6,1,3,5\nEND\n";
    writeHistory(history);

    game.stepFrames(31);
    EXPECT_EQ(page->cursor, 1);
    ASSERT_EQ(live<EF_player_data_list>().size(), 10u);
    EXPECT_EQ(live<EF_player_data_list>()[0]->score, 1000000u);
    EXPECT_EQ(live<EF_tri_icon>().size(), 4u);

    // Down to HARD: the NORMAL rows leave, HARD's come.
    tap(DIK_DOWN);
    EXPECT_EQ(page->cursor, 2);
    game.step();
    EXPECT_EQ(live<EF_player_data_list>().size(), 10u);
    for (auto* row : live<EF_player_data_list>())
        EXPECT_EQ(row->shownDifficulty, 2);

    // Up from EASY wraps to LUNATIC; down from LUNATIC wraps to EASY.
    tap(DIK_UP);
    tap(DIK_UP);
    tap(DIK_UP);
    EXPECT_EQ(page->cursor, 3);
    tap(DIK_DOWN);
    tap(DIK_DOWN);
    EXPECT_EQ(page->cursor, 1);

    // The history view: ten rows at most, the broken row left out.
    tap(DIK_Z);
    EXPECT_EQ(page->viewIndex, 1);
    game.step();
    EXPECT_EQ(live<EF_player_data_list>().size(), 0u);
    const auto rows = live<EF_spell_history_list>();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0]->info->number, 5);
    EXPECT_EQ(rows[0]->info->attempts, 2);
    EXPECT_EQ(rows[0]->info->captures, 1);
    EXPECT_EQ(rows[1]->info->number, 10);
    EXPECT_EQ(rows[1]->info->attempts, 0);
    EXPECT_EQ(rows[2]->info->number, 20);
    EXPECT_EQ(rows[9]->info->number, 27);

    // Left from Ferrin gives Pomelin, whose script is not there.
    std::filesystem::remove(game.file(spellHistoryPath(2)));
    const std::size_t before = game.messages().size();
    tap(DIK_LEFT);
    EXPECT_EQ(page->characterIndex, 2);
    ASSERT_EQ(game.messages().size(), before + 1);
    EXPECT_EQ(game.messages().back(), SPELL_HISTORY_READ_FAILED_MESSAGE);
    game.step();
    EXPECT_EQ(live<EF_spell_history_list>().size(), 0u);
}

TEST_F(PlayerDataTest, HistoryWithoutTheDifficultyShowsNoRowsAndCancelLeaves)
{
    writeHistory("EASY\n4,1,2,3\nEND\n");
    game.stepFrames(31);
    tap(DIK_Z);
    game.step();
    EXPECT_EQ(live<EF_spell_history_list>().size(), 0u);
    tap(DIK_X);
    EXPECT_TRUE(page->closing);
    // Everything folds away while the page closes.
    game.stepFrames(10);
    EXPECT_EQ(live<EF_tri_icon>().size(), 0u);
    EXPECT_EQ(live<EF_result_info>().size(), 0u);
    EXPECT_EQ(live<EF_result_guide>().size(), 0u);
}

} // namespace
