// The whole program in a game of the shooting scene, driven by the main
// loop and the keyboard, for the pages that open while play is paused.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include <platform/dinput.h>

#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/menu/pause_pages.h"
#include "game/stg/stg_scene.h"
#include "tests/game/stg/shooting_game_fixture.h"

namespace pause_test {

class PauseGameTest : public stg_test::ShootingGameTest {
protected:
    void SetUp() override
    {
        ShootingGameTest::SetUp();
        if (HasFatalFailure())
            return;
        enterShootingScene();
        if (HasFatalFailure())
            return;
        // Past the frames in which the pause key is not yet taken.
        game.stepFrames(125);
    }

    // A game key pressed for one frame: the scene sees it on its first held
    // frame in the second pass.
    void tap(BYTE key)
    {
        game.pressKey(key);
        game.step();
        game.releaseKey(key);
        game.step();
    }
    // A keyboard key read as held (Return, R, Q): seen in the same pass.
    void hold(BYTE key)
    {
        game.pressKey(key);
        game.step();
        game.releaseKey(key);
    }

    PausePage* page(int index) const { return scene->pausePages->pages[static_cast<std::size_t>(index)].get(); }
    PausePage* current() const { return scene->pausePages->current; }

    // Effects of one class on an overlay layer.
    template <class T>
    static int countOverlay(int layer)
    {
        int count = 0;
        for (const auto& effect : g_effectManager->overlays[static_cast<std::size_t>(layer)])
            if (dynamic_cast<const T*>(effect.get()) && !effect->dead)
                ++count;
        return count;
    }

    // Steps until the scene is no longer paused; the passes it took, or -1.
    int stepsUntilResumed(int limit = 200)
    {
        for (int i = 1; i <= limit; ++i) {
            game.step();
            if (!scene->paused)
                return i;
        }
        return -1;
    }

    void openPauseMenu()
    {
        tap(DIK_ESCAPE);
        ASSERT_TRUE(scene->paused);
        ASSERT_EQ(current(), page(PausePageTable::PAUSE_MENU));
        // Input is read again from the page's frame 9.
        game.stepFrames(9);
    }

};

} // namespace pause_test
