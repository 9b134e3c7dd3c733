// The whole program on the generated data set, read from GAMEDATA.dat alone:
// the title scene's loading page and main menu, a game with each player
// character started through the difficulty and character pages, and the
// configuration, key configuration and manual pages. Every resource the game
// asks for must load; a file missing from the data set, or one the engine
// cannot read, shows a message box and fails here.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/memory_map_manager.h>
#include <platform/dinput.h>

#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/menu/main_menu_page.h"
#include "game/menu/title_scene.h"
#include "game/stg/stg_scene.h"
#include "tests/support/headless_game.h"
#include "tests/tools/generated_game_data.h"

namespace {

using testing_support::GeneratedGameData;
using testing_support::HeadlessGame;

// The loading page registers the title resources at its frame 270 and hands
// over to the main menu, whose opening reads no keys for 300 frames.
constexpr int LOADING_FRAMES = 270;
constexpr int OPENING_FRAMES = 301;
// Play of each game: the stage's opening, with its first enemies and music.
constexpr int PLAY_FRAMES = 400;

std::string listed(const std::vector<std::string>& messages)
{
    std::string text;
    for (const auto& message : messages)
        text += "\n  " + message;
    return text;
}

// A short press as the pages see it: down for one frame, read in the next.
void tap(HeadlessGame& game, BYTE key)
{
    game.pressKey(key);
    game.step();
    game.releaseKey(key);
    game.step();
}

void tapThenWait(HeadlessGame& game, BYTE key, int frames)
{
    tap(game, key);
    game.stepFrames(frames);
}

// The message boxes shown since the last call.
class NewMessages {
public:
    explicit NewMessages(const HeadlessGame& game)
        : game_(game)
    {
    }
    std::vector<std::string> take()
    {
        const std::vector<std::string> all = game_.messages();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }

private:
    const HeadlessGame& game_;
    std::size_t seen_ = 0;
};

TEST(DataWalk, EveryResourceOfTheTitleAndOfPlayLoadsFromTheArchive)
{
    const GeneratedGameData& data = GeneratedGameData::get();
    ASSERT_TRUE(data.ready()) << data.error();
    ASSERT_GT(data.rowCount(), 0u);

    testing_support::HeadlessOptions options;
    options.gameArchive = data.archive();
    HeadlessGame game(options);
    ASSERT_FALSE(std::filesystem::exists(game.folder() / "GAMEDATA"));
    NewMessages messages(game);
    ASSERT_TRUE(game.start()) << listed(messages.take());
    auto shown = messages.take();
    EXPECT_TRUE(shown.empty()) << "start-up:" << listed(shown);
    ASSERT_NE(Kestrix::memoryMap(), nullptr);
    ASSERT_TRUE(Kestrix::memoryMap()->isUseDat()) << "the game did not open the archive";

    // The loading page and the main menu's opening.
    ASSERT_EQ(game.sceneManager().current, g_titleScene);
    EXPECT_EQ(game.stepFrames(LOADING_FRAMES + OPENING_FRAMES), LOADING_FRAMES + OPENING_FRAMES);
    ASSERT_TRUE(game.running());
    ASSERT_EQ(g_titleScene->currentPageIndex, TitleScene::MAIN_MENU_PAGE) << "the loading page did not hand over";
    shown = messages.take();
    EXPECT_TRUE(shown.empty()) << "loading page and opening:" << listed(shown);

    // A game per character, started through the menus (NORMAL), and back to
    // the title after each, as the last stage returns.
    const char* const characters[] = {"FERRIN", "HALDE", "POMELIN"};
    for (int index = 0; index < 3; ++index) {
        const char* character = characters[index];
        SCOPED_TRACE(character);
        ASSERT_EQ(g_titleScene->currentPageIndex, TitleScene::MAIN_MENU_PAGE);
        tapThenWait(game, DIK_Z, 30); // Start
        ASSERT_EQ(g_titleScene->currentPageIndex, TitleScene::DIFFICULTY_PAGE);
        game.stepFrames(31);
        tapThenWait(game, DIK_Z, 30);
        ASSERT_EQ(g_titleScene->currentPageIndex, TitleScene::SELECT_PLAYER_PAGE);
        game.stepFrames(25);
        // The cursor stays where the last game was chosen.
        if (index > 0)
            tapThenWait(game, DIK_RIGHT, 20);
        tap(game, DIK_Z);
        game.stepFrames(180);
        ASSERT_EQ(game.sceneManager().current, g_stgScene);
        // The shooting scene's resources were registered from the archive.
        EXPECT_EQ(g_graphics->textures.count("STG_FRAME"), 1u);
        EXPECT_EQ(getDifficulty(), "NORMAL");
        EXPECT_EQ(g_stgScene->playerName(), character);
        shown = messages.take();
        EXPECT_TRUE(shown.empty()) << "menus and game start:" << listed(shown);

        EXPECT_EQ(game.stepFrames(PLAY_FRAMES), PLAY_FRAMES);
        ASSERT_TRUE(game.running());
        EXPECT_GT(g_stgScene->frame, 0);
        shown = messages.take();
        EXPECT_TRUE(shown.empty()) << "play:" << listed(shown);

        game.sceneManager().changeScene(SceneManager::TITLE_SCENE);
        game.stepFrames(31);
        shown = messages.take();
        EXPECT_TRUE(shown.empty()) << "back to the title:" << listed(shown);
    }

    // The configuration with a volume step, the key configuration and back,
    // then a manual image.
    for (int i = 0; i < 3; ++i)
        tap(game, DIK_DOWN);
    tapThenWait(game, DIK_Z, 30);
    ASSERT_EQ(g_titleScene->currentPageIndex, TitleScene::CONFIG_PAGE);
    game.stepFrames(31);
    tap(game, DIK_RIGHT);
    tap(game, DIK_DOWN);
    game.stepFrames(60);
    tap(game, DIK_DOWN);
    tapThenWait(game, DIK_Z, 30);
    ASSERT_EQ(g_titleScene->currentPageIndex, TitleScene::KEY_CONFIG_PAGE);
    game.stepFrames(31);
    tap(game, DIK_UP);
    tapThenWait(game, DIK_Z, 30);
    ASSERT_EQ(g_titleScene->currentPageIndex, TitleScene::CONFIG_PAGE);
    tap(game, DIK_UP); // to the back row
    tapThenWait(game, DIK_Z, 30);
    ASSERT_EQ(g_titleScene->currentPageIndex, TitleScene::MAIN_MENU_PAGE);
    game.stepFrames(31);
    tap(game, DIK_DOWN);
    tapThenWait(game, DIK_Z, 30);
    ASSERT_EQ(g_titleScene->currentPageIndex, TitleScene::MANUAL_PAGE);
    game.stepFrames(16);
    tapThenWait(game, DIK_Z, 40);
    tapThenWait(game, DIK_DOWN, 40);
    shown = messages.take();
    EXPECT_TRUE(shown.empty()) << "configuration and manual:" << listed(shown);
}

} // namespace
