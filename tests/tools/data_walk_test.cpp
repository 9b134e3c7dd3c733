// The whole program on the generated data set, read from GAMEDATA.dat alone:
// the title scene's loading page, then a game with each player character.
// Every resource the game asks for must load; a file missing from the data
// set, or one the engine cannot read, shows a message box and fails here.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/memory_map_manager.h>

#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/menu/title_scene.h"
#include "game/stg/stg_scene.h"
#include "tests/support/headless_game.h"
#include "tests/tools/generated_game_data.h"

namespace {

using testing_support::GeneratedGameData;
using testing_support::HeadlessGame;

// The loading page registers the title resources at its frame 270 and hands
// over to the main menu.
constexpr int LOADING_FRAMES = 300;
// Play of each game: the stage's opening, with its first enemies and music.
constexpr int PLAY_FRAMES = 400;

std::string listed(const std::vector<std::string>& messages)
{
    std::string text;
    for (const auto& message : messages)
        text += "\n  " + message;
    return text;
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

    // The loading page, up to its hand-over when it has one.
    ASSERT_EQ(game.sceneManager().current, g_titleScene);
    const bool hasLoadingPage = g_titleScene->pages[TitleScene::LOAD_PAGE] != nullptr;
    EXPECT_EQ(game.stepFrames(LOADING_FRAMES), LOADING_FRAMES);
    ASSERT_TRUE(game.running());
    if (hasLoadingPage) {
        EXPECT_NE(g_titleScene->currentPageIndex, TitleScene::LOAD_PAGE) << "the loading page did not hand over";
    }
    shown = messages.take();
    EXPECT_TRUE(shown.empty()) << "loading page:" << listed(shown);

    // A game per character, started as the character page starts one, and
    // back to the title after each.
    for (const char* character : {"FERRIN", "HALDE", "POMELIN"}) {
        SCOPED_TRACE(character);
        auto settings = std::make_shared<ReplayData>();
        settings->playerName = character;
        settings->difficultyName = "NORMAL";
        game.sceneManager().playSettings = settings;
        game.sceneManager().changeScene(SceneManager::STG_SCENE);
        ASSERT_EQ(game.sceneManager().current, g_stgScene);
        // The shooting scene's resources were registered from the archive.
        EXPECT_EQ(g_graphics->textures.count("STG_FRAME"), 1u);
        EXPECT_EQ(getDifficulty(), "NORMAL");

        EXPECT_EQ(game.stepFrames(PLAY_FRAMES), PLAY_FRAMES);
        ASSERT_TRUE(game.running());
        EXPECT_GT(g_stgScene->frame, 0);
        shown = messages.take();
        EXPECT_TRUE(shown.empty()) << "play:" << listed(shown);

        game.sceneManager().releasePlaySettings();
        game.sceneManager().changeScene(SceneManager::TITLE_SCENE);
        game.stepFrames(2);
        shown = messages.take();
        EXPECT_TRUE(shown.empty()) << "back to the title:" << listed(shown);
    }
}

} // namespace
