// A test fixture: the whole game started headless on the generated data set
// and brought through its loading page to the title's main menu. A test
// fails if the game showed any message box.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/menu/title_scene.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/tools/generated_game_data.h"

namespace testing_support {

// One line each, indented, for a failure's message.
inline std::string listed(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += "\n  " + line;
    return text;
}

class GameOnGeneratedData : public ::testing::Test {
protected:
    void SetUp() override
    {
        const GeneratedGameData& data = GeneratedGameData::get();
        ASSERT_TRUE(data.ready()) << data.error();
        HeadlessOptions options;
        options.gameArchive = data.archive();
        game_ = std::make_unique<HeadlessGame>(options);
        ASSERT_TRUE(game_->start()) << listed(game_->messages());
        ASSERT_NO_FATAL_FAILURE(started());
        // The loading page hands over to the main menu.
        ASSERT_TRUE(stepUntil(*game_, [&] { return titleOnPage(*game_, TitleScene::MAIN_MENU_PAGE); }, 600));
    }

    void TearDown() override
    {
        if (game_) {
            EXPECT_TRUE(game_->messages().empty()) << "message boxes:" << listed(game_->messages());
        }
    }

    // Called once the game has started, before its first frame.
    virtual void started() {}

    HeadlessGame& game() { return *game_; }

    std::unique_ptr<HeadlessGame> game_;
};

} // namespace testing_support
