// The whole program on the headless harness, brought to the title pages
// quickly: the loading page's wait and the main menu's opening are skipped
// by moving their frame counters, so that a test starts where the menu
// first reads its keys. Keys are the keyboard keys of the game keys.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <platform/dinput.h>

#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/menu/main_menu_page.h"
#include "game/menu/title_scene.h"
#include "tests/support/headless_game.h"

namespace title_test {

// Keyboard keys of the game keys.
inline constexpr BYTE KEY_UP = DIK_UP;
inline constexpr BYTE KEY_DOWN = DIK_DOWN;
inline constexpr BYTE KEY_LEFT = DIK_LEFT;
inline constexpr BYTE KEY_RIGHT = DIK_RIGHT;
inline constexpr BYTE KEY_DECIDE = DIK_Z;
inline constexpr BYTE KEY_CANCEL = DIK_X;
inline constexpr BYTE KEY_PAUSE = DIK_ESCAPE;
inline constexpr BYTE KEY_ENTER = DIK_RETURN;

class TitleTest : public ::testing::Test {
protected:
    explicit TitleTest(testing_support::HeadlessOptions options = {})
        : game(std::move(options))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(game.start());
        title_input::soundListener() = [this](const std::string& name) { sounds.push_back(name); };
    }

    void TearDown() override { title_input::soundListener() = nullptr; }

    TitleScene& title() const { return *g_titleScene; }
    TitlePage* page(int number) const { return title().pages[static_cast<std::size_t>(number)].get(); }
    MainMenuPage& mainMenu() const { return *static_cast<MainMenuPage*>(page(TitleScene::MAIN_MENU_PAGE)); }
    SceneManager& scenes() const { return game.sceneManager(); }

    // From start-up to the first frame in which the main menu reads keys:
    // the loading page hands over, the menu's rows arrive, the opening ends.
    void reachMainMenu()
    {
        page(TitleScene::LOAD_PAGE)->frame = 269;
        game.step();
        ASSERT_EQ(title().currentPage, page(TitleScene::MAIN_MENU_PAGE));
        mainMenu().frame = 270;
        game.step();
        mainMenu().frame = MainMenuPage::INPUT_FRAME + 1;
        sounds.clear();
    }

    // A short press: the key is down for one frame, and the page sees it
    // held for exactly one frame in the second of the two frames run here
    // (the held counters advance at the end of each frame).
    void tap(BYTE key)
    {
        game.pressKey(key);
        game.step();
        game.releaseKey(key);
        game.step();
    }
    // Holding a key: the page sees held counts 1 to frames.
    void hold(BYTE key, int frames)
    {
        game.pressKey(key);
        game.stepFrames(frames + 1);
        game.releaseKey(key);
    }
    void tapThenWait(BYTE key, int frames)
    {
        tap(key);
        game.stepFrames(frames);
    }

    // The main menu's row cell moved to from Start by presses of down, then
    // decided; steps until the target page is current.
    void openFromMainMenu(int downPresses)
    {
        for (int i = 0; i < downPresses; ++i)
            tap(KEY_DOWN);
        tapThenWait(KEY_DECIDE, 30);
    }

    testing_support::HeadlessGame game;
    std::vector<std::string> sounds;
};

} // namespace title_test
