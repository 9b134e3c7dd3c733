// The generated images against the game that draws them: every title page,
// the pause, confirmation, manual, game-over and name-entry pages, and a
// stretch of play with each character and a boss phase, with their draws
// recorded and held against the manifest (sizes, cells, labels, what hides
// the field, frames at the screen's edges); and the words on each line of the
// pause and game-over menus against what deciding that line does.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <platform/dinput.h>

#include "game/boss/tarrow/tarrow.h"
#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/menu/pause_menu_page.h"
#include "game/menu/pause_pages.h"
#include "game/menu/title_scene.h"
#include "game/player/player.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/tools/game_on_generated_data.h"
#include "tests/tools/generated_game_data.h"
#include "tests/tools/image_draws.h"

namespace {

using testing_support::GeneratedGameData;
using testing_support::HeadlessGame;
using testing_support::ImageDraws;
using testing_support::listed;
using testing_support::pausePageCurrent;
using testing_support::stepUntil;
using testing_support::tap;
using testing_support::tapUntil;
using testing_support::titleOnPage;

class GeneratedImages : public testing_support::GameOnGeneratedData {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameOnGeneratedData::SetUp());
        // The main menu's opening.
        game().stepFrames(300);
    }

    // Every other frame's draws, from the loading page on.
    void started() override
    {
        std::string error;
        ASSERT_TRUE(datagen::readManifest(std::string(ORVALE_DATA_DIR) + "/manifest.csv", rows_, error)) << error;
        draws_ = std::make_unique<ImageDraws>(rows_, GeneratedGameData::get().folder());
        draws_->watch(game(), 2);
    }

    // From the main menu down to a row, into its page.
    void openFromMainMenu(int downs, int page)
    {
        for (int i = 0; i < downs; ++i)
            tap(game(), DIK_DOWN);
        ASSERT_TRUE(tapUntil(game(), DIK_RETURN, [&] { return titleOnPage(game(), page); })) << "page " << page;
        game().stepFrames(40);
    }

    void backToMainMenu()
    {
        ASSERT_TRUE(tapUntil(game(), DIK_X, [&] { return titleOnPage(game(), TitleScene::MAIN_MENU_PAGE); }));
        game().stepFrames(40);
    }

    void tapThenWait(BYTE key, int frames)
    {
        tap(game(), key);
        game().stepFrames(frames);
    }

    std::vector<std::string> labelsOf(const std::string& path) const
    {
        for (const auto& row : rows_)
            if (row.path == path)
                return datagen::splitList(row.text);
        return {};
    }

    // The words, Japanese and English, of the cell that the pause page's
    // effects show on a line.
    std::pair<std::string, std::string> wordsOnLine(int line) const
    {
        const auto japanese = labelsOf("GAMEDATA\\img\\system\\pausemenu.png");
        const auto english = labelsOf("GAMEDATA\\img\\system\\pausemenuen.png");
        for (const auto& effect : g_effectManager->overlays[0]) {
            const auto* row = dynamic_cast<const EF_pause_menu*>(effect.get());
            if (row && row->line == line && static_cast<std::size_t>(row->row) < std::min(japanese.size(), english.size()))
                return {japanese[static_cast<std::size_t>(row->row)], english[static_cast<std::size_t>(row->row)]};
        }
        return {};
    }

    // A hit whenever the player can be hit, until the game is over.
    void loseTheLastLife()
    {
        g_stgScene->lives = 0;
        ASSERT_TRUE(stepUntil(game(), [] {
            if (g_player->state == 0 && g_player->invincibleTimer == 0 && !g_stgScene->paused)
                g_player->state = 1;
            return g_stgScene->paused;
        }, 1000));
    }

    std::vector<datagen::ManifestRow> rows_;
    std::unique_ptr<ImageDraws> draws_;
};

TEST_F(GeneratedImages, FitTheirDrawsOnEveryTitlePageAndInThePlayOfEachCharacter)
{
    // Difficulty and character pages, every character's board.
    openFromMainMenu(0, TitleScene::DIFFICULTY_PAGE);
    ASSERT_TRUE(tapUntil(game(), DIK_RETURN, [&] { return titleOnPage(game(), TitleScene::SELECT_PLAYER_PAGE); }));
    game().stepFrames(40);
    for (int i = 0; i < 3; ++i)
        tapThenWait(DIK_RIGHT, 25);
    ASSERT_TRUE(tapUntil(game(), DIK_X, [&] { return titleOnPage(game(), TitleScene::DIFFICULTY_PAGE); }));
    game().stepFrames(40);
    backToMainMenu();

    // Player data: its views, another character and difficulty.
    openFromMainMenu(1, TitleScene::PLAYER_DATA_PAGE);
    for (BYTE key : {DIK_Z, DIK_Z, DIK_RIGHT, DIK_DOWN, DIK_Z})
        tapThenWait(key, 30);
    backToMainMenu();

    // Music room, configuration and key configuration.
    openFromMainMenu(1, TitleScene::MUSIC_ROOM_PAGE);
    for (int i = 0; i < 3; ++i)
        tapThenWait(DIK_DOWN, 15);
    backToMainMenu();
    openFromMainMenu(1, TitleScene::CONFIG_PAGE);
    tapThenWait(DIK_DOWN, 15);
    tapThenWait(DIK_DOWN, 15);
    ASSERT_TRUE(tapUntil(game(), DIK_RETURN, [&] { return titleOnPage(game(), TitleScene::KEY_CONFIG_PAGE); }));
    game().stepFrames(40);
    // Each page's last row leads back.
    tapThenWait(DIK_UP, 15);
    ASSERT_TRUE(tapUntil(game(), DIK_RETURN, [&] { return titleOnPage(game(), TitleScene::CONFIG_PAGE); }));
    game().stepFrames(40);
    tapThenWait(DIK_UP, 15);
    ASSERT_TRUE(tapUntil(game(), DIK_RETURN, [&] { return titleOnPage(game(), TitleScene::MAIN_MENU_PAGE); }));
    game().stepFrames(40);

    // The manual's index and every page.
    openFromMainMenu(1, TitleScene::MANUAL_PAGE);
    for (int page = 0; page < 13; ++page) {
        tapThenWait(DIK_RETURN, 40);
        tapThenWait(DIK_X, 40);
        tapThenWait(DIK_DOWN, 10);
    }
    backToMainMenu();
    // Past Quit, round to Start.
    tapThenWait(DIK_DOWN, 10);
    tapThenWait(DIK_DOWN, 10);

    // Each character's shot, bomb and rain, then back to the title at once.
    for (const char* character : {"FERRIN", "HALDE", "POMELIN"}) {
        SCOPED_TRACE(character);
        std::string why;
        ASSERT_TRUE(testing_support::startGameAs(game(), character, "NORMAL", why)) << why;
        game().pressKey(DIK_Z);
        game().stepFrames(300);
        tapThenWait(DIK_X, 120);
        g_stgScene->rainGauge = g_stgScene->rainGaugeMax;
        tapThenWait(DIK_C, 180);
        game().releaseAllKeys();
        // Once, the first boss phase, with its life gauge, called in early.
        if (character == std::string("FERRIN")) {
            g_enemyList->enemies.push_back(std::make_shared<TarrowM_attack1>(STG_LEFT - 86.0, 330.0, 0, 0));
            game().stepFrames(240);
        }
        ASSERT_TRUE(tapUntil(game(), DIK_ESCAPE, [] { return pausePageCurrent(PausePageTable::PAUSE_MENU); }));
        game().stepFrames(12);
        game().pressKey(DIK_Q);
        ASSERT_TRUE(stepUntil(game(), [&] { return titleOnPage(game(), TitleScene::MAIN_MENU_PAGE); }, 800));
        game().releaseAllKeys();
        game().stepFrames(40);
    }

    const std::vector<std::string> faults = draws_->faults();
    EXPECT_TRUE(faults.empty()) << "images that do not fit their draws:" << listed(faults);
    EXPECT_TRUE(draws_->drawn().count("GAMEDATA\\img\\boss\\system\\life_gauge.png"))
        << "no boss's life gauge was seen";
    for (int page = 1; page <= 13; ++page) {
        const std::string shown = "GAMEDATA\\img\\title\\manual_" + std::to_string(page) + ".png";
        EXPECT_TRUE(draws_->drawn().count(shown)) << shown << " was never seen drawn";
    }
}

TEST_F(GeneratedImages, PauseAndGameOverLinesCarryTheWordsOfWhatDecidingThemDoes)
{
    std::string why;
    ASSERT_TRUE(testing_support::startGameAs(game(), "FERRIN", "NORMAL", why)) << why;
    game().stepFrames(60);

    // Each line of the pause menu, decided: what it does and the words it
    // shows. Lines 1 and 3 lie apart: the menu skips line 2.
    struct PauseLine {
        int line;
        const char* japanese;
        const char* english;
        bool (*done)();
    };
    const PauseLine pauseLines[] = {
        {0, "ゲームを再開", "Resume", [] { return !g_stgScene->paused; }},
        {1, "タイトルに戻る", "Return to Title", [] { return pausePageCurrent(PausePageTable::END_CONFIRM); }},
        {3, "操作説明", "Manual", [] { return pausePageCurrent(PausePageTable::MANUAL); }},
        {4, "最初からやり直す", "Restart", [] { return pausePageCurrent(PausePageTable::RESTART_CONFIRM); }},
    };
    for (const PauseLine& line : pauseLines) {
        SCOPED_TRACE(line.english);
        ASSERT_TRUE(tapUntil(game(), DIK_ESCAPE, [] { return pausePageCurrent(PausePageTable::PAUSE_MENU); }));
        game().stepFrames(12);
        EXPECT_EQ(wordsOnLine(line.line), std::make_pair(std::string(line.japanese), std::string(line.english)));
        for (int moved = 0; moved < line.line - (line.line > 2 ? 1 : 0); ++moved)
            tap(game(), DIK_DOWN);
        ASSERT_EQ(g_stgScene->pausePages->current->cursor, line.line);
        tap(game(), DIK_RETURN);
        EXPECT_TRUE(stepUntil(game(), line.done, 60));
        game().stepFrames(20);
        // Back to play, from whichever page opened: the pause key resumes
        // from a confirmation page, and leaves the manual for the menu.
        for (int i = 0; i < 4 && g_stgScene->paused; ++i) {
            tap(game(), DIK_ESCAPE);
            game().stepFrames(30);
        }
        ASSERT_FALSE(g_stgScene->paused);
    }

    // Game over with a score that ranks: the name entry first, then the
    // game-over menu. Its lines: 0 continues, 3 shows the manual's words
    // (its decision is left open), 4 restarts, 1 returns to the title.
    g_stgScene->addScore(900000000);
    ASSERT_NO_FATAL_FAILURE(loseTheLastLife());
    ASSERT_TRUE(stepUntil(game(), [] { return pausePageCurrent(PausePageTable::NAME_REGISTER); }, 60));
    game().stepFrames(12);
    tap(game(), DIK_RETURN);
    tap(game(), DIK_UP);
    tap(game(), DIK_LEFT);
    tap(game(), DIK_RETURN);
    ASSERT_TRUE(stepUntil(game(), [] { return pausePageCurrent(PausePageTable::GAME_OVER_MENU); }, 60));
    game().stepFrames(12);
    EXPECT_EQ(wordsOnLine(3), std::make_pair(std::string("操作説明"), std::string("Manual")));

    // Continue goes on with one continue fewer.
    EXPECT_EQ(wordsOnLine(0), std::make_pair(std::string("コンティニュー"), std::string("Continue")));
    const int continues = g_stgScene->continues;
    tap(game(), DIK_RETURN);
    EXPECT_TRUE(stepUntil(game(), [] { return !g_stgScene->paused; }, 60));
    EXPECT_EQ(g_stgScene->continues, continues - 1);
    game().stepFrames(30);

    // Restart, three lines down (line 2 is skipped).
    ASSERT_NO_FATAL_FAILURE(loseTheLastLife());
    ASSERT_TRUE(stepUntil(game(), [] { return pausePageCurrent(PausePageTable::GAME_OVER_MENU); }, 60));
    game().stepFrames(12);
    EXPECT_EQ(wordsOnLine(4), std::make_pair(std::string("最初からやり直す"), std::string("Restart")));
    for (int i = 0; i < 3; ++i)
        tap(game(), DIK_DOWN);
    tap(game(), DIK_RETURN);
    EXPECT_TRUE(stepUntil(game(), [] { return g_stgScene->restarted && !g_stgScene->paused; }, 60));
    game().stepFrames(30);

    // Return to the title.
    ASSERT_NO_FATAL_FAILURE(loseTheLastLife());
    ASSERT_TRUE(stepUntil(game(), [] { return pausePageCurrent(PausePageTable::GAME_OVER_MENU); }, 60));
    game().stepFrames(12);
    EXPECT_EQ(wordsOnLine(1), std::make_pair(std::string("タイトルに戻る"), std::string("Return to Title")));
    tap(game(), DIK_DOWN);
    tap(game(), DIK_RETURN);
    EXPECT_TRUE(stepUntil(game(), [&] { return game().sceneManager().current == g_titleScene; }, 400));

    const std::vector<std::string> faults = draws_->faults();
    EXPECT_TRUE(faults.empty()) << "images that do not fit their draws:" << listed(faults);
    for (const char* shown : {"GAMEDATA\\img\\system\\pausemenu.png", "GAMEDATA\\img\\system\\confirmmenuen.png",
             "GAMEDATA\\img\\system\\name_register.png"})
        EXPECT_TRUE(draws_->drawn().count(shown)) << shown << " was never seen drawn";
}

} // namespace
