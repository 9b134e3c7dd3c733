// The pause menu, its confirmations and its hot keys, played through the
// main loop with the keyboard.
#include <platform/audio_null.h>

#include "game/framework/fade_effects.h"
#include "game/menu/confirm_pages.h"
#include "game/menu/pause_menu_page.h"
#include "game/menu/title_scene.h"
#include "tests/game/menu/pause_fixture.h"
#include "tests/support/audio_files.h"

namespace pause_test {
namespace {

using namespace audio_test;

// Loudness of the music over the next quarter second of mixing.
double musicLevel()
{
    const auto out = platform::audio::pull(platform::audio::outputRate() / 4);
    const unsigned channels = platform::audio::outputChannels();
    // Skip the buffers already queued when the music was paused.
    return rms(out, channels, out.size() / channels / 2, out.size() / channels);
}

TEST_F(PauseGameTest, PauseStopsTheMusicAndThePauseKeyResumesItWithPlayEightFramesLater)
{
    const Bytes ogg = makeOgg(2, 44100, tone(3.0, 44100, 2, 440.0, 0.5f));
    game.writeFile("GAMEDATA\\music\\tone.ogg", std::string(ogg.begin(), ogg.end()));
    g_audio->stopBGM("MAIN");
    g_audio->loadBGM("MAIN", "GAMEDATA\\music\\tone.ogg");
    g_audio->playBGM("MAIN", true, 0.0);
    ASSERT_GT(musicLevel(), 0.1);

    const int frameBefore = scene->frame;
    openPauseMenu();
    EXPECT_LT(musicLevel(), 0.01);
    // Play stands still while the menu is up: its stone, four lines and heading.
    EXPECT_EQ(scene->frame, frameBefore + 2);
    EXPECT_EQ(countOverlay<EF_pause_menu>(0), 4);
    EXPECT_EQ(countOverlay<EF_pause_title>(0), 1);
    EXPECT_EQ(countOverlay<EF_pause_menu_stone>(0), 1);

    game.pressKey(DIK_ESCAPE);
    game.step();
    game.releaseKey(DIK_ESCAPE);
    // The pass that takes the key, then eight frames.
    EXPECT_EQ(stepsUntilResumed(), 9);
    EXPECT_GT(musicLevel(), 0.1);
    EXPECT_TRUE(page(0)->closing);
    // The menu's effects have left with it.
    game.stepFrames(2);
    EXPECT_EQ(countOverlay<EF_pause_menu>(0), 0);
    EXPECT_EQ(countOverlay<EF_pause_menu_stone>(0), 0);
}

TEST_F(PauseGameTest, CursorSkipsTheEmptyLineAndWraps)
{
    openPauseMenu();
    struct Step {
        BYTE key;
        int cursor;
    };
    // Down 0 -> 1 -> 3 -> 4 -> 0, up 0 -> 4 -> 3 -> 1.
    const Step steps[] = {{DIK_DOWN, 1}, {DIK_DOWN, 3}, {DIK_DOWN, 4}, {DIK_DOWN, 0}, {DIK_UP, 4}, {DIK_UP, 3},
        {DIK_UP, 1}};
    for (const Step& step : steps) {
        tap(step.key);
        EXPECT_EQ(page(0)->cursor, step.cursor);
    }
}

TEST_F(PauseGameTest, ConfirmationOpensOnNoAndNoReturnsToTheLineThatOpenedIt)
{
    struct Case {
        int downs;
        int confirmPage;
        int line;
    };
    for (const Case c : {Case{1, PausePageTable::END_CONFIRM, 1}, Case{3, PausePageTable::RESTART_CONFIRM, 4}}) {
        SCOPED_TRACE(c.confirmPage);
        openPauseMenu();
        for (int i = 0; i < c.downs; ++i)
            tap(DIK_DOWN);
        tap(DIK_Z);
        // Twenty frames of flashing, then the confirmation over the dimmed menu.
        game.stepFrames(19);
        EXPECT_EQ(current(), page(0));
        game.step();
        ASSERT_EQ(current(), page(c.confirmPage));
        EXPECT_EQ(current()->cursor, 1);
        game.stepFrames(10);
        EXPECT_EQ(countOverlay<EF_confirm_menu>(0), 2);
        for (const auto& effect : g_effectManager->overlays[0]) {
            if (auto* row = dynamic_cast<EF_pause_menu*>(effect.get())) {
                EXPECT_DOUBLE_EQ(row->alpha, 0.25);
            }
        }

        // Cancel on yes only moves to no; decide on no goes back.
        tap(DIK_UP);
        EXPECT_EQ(current()->cursor, 0);
        tap(DIK_X);
        EXPECT_EQ(current()->cursor, 1);
        EXPECT_FALSE(current()->closing);
        tap(DIK_Z);
        game.stepFrames(20);
        ASSERT_EQ(current(), page(0));
        EXPECT_EQ(current()->cursor, c.line);
        // No second set of menu effects; the old ones brighten again.
        game.stepFrames(10);
        EXPECT_EQ(countOverlay<EF_pause_menu>(0), 4);
        for (const auto& effect : g_effectManager->overlays[0]) {
            if (auto* row = dynamic_cast<EF_pause_menu*>(effect.get())) {
                EXPECT_DOUBLE_EQ(row->alpha, 1.0);
            }
        }

        tap(DIK_ESCAPE);
        ASSERT_NE(stepsUntilResumed(), -1);
        game.stepFrames(5);
    }
}

TEST_F(PauseGameTest, PauseKeyOnAConfirmationResumesAtOnceAndPlaysTwentyFramesLater)
{
    openPauseMenu();
    tap(DIK_DOWN);
    tap(DIK_Z);
    game.stepFrames(29);
    ASSERT_EQ(current(), page(PausePageTable::END_CONFIRM));
    game.pressKey(DIK_ESCAPE);
    game.step();
    game.releaseKey(DIK_ESCAPE);
    EXPECT_EQ(stepsUntilResumed(), 21);
    // The dimmed menu and the confirmation have both gone.
    game.stepFrames(1);
    EXPECT_EQ(countOverlay<EF_pause_menu>(0), 0);
    EXPECT_EQ(countOverlay<EF_confirm_menu>(0), 0);
    EXPECT_EQ(countOverlay<EF_pause_menu_stone>(0), 0);
}

TEST_F(PauseGameTest, YesOnRestartStartsANewGameWithoutTheWipe)
{
    scene->score = 777;
    openPauseMenu();
    tap(DIK_UP);
    tap(DIK_Z);
    game.stepFrames(29);
    ASSERT_EQ(current(), page(PausePageTable::RESTART_CONFIRM));
    tap(DIK_UP);
    game.pressKey(DIK_Z);
    game.step();
    game.releaseKey(DIK_Z);
    EXPECT_EQ(stepsUntilResumed(), 28);
    EXPECT_TRUE(scene->restarted);
    EXPECT_EQ(scene->score, 0u);
    EXPECT_EQ(scene->frame, 0);
    EXPECT_EQ(g_effectManager->overlays[0].size(), 0u);
}

TEST_F(PauseGameTest, HotKeysSkipTheConfirmation)
{
    // R restarts 27 frames after it is pressed, on any line.
    openPauseMenu();
    tap(DIK_DOWN);
    hold(DIK_R);
    EXPECT_EQ(page(0)->cursor, 4);
    EXPECT_EQ(stepsUntilResumed(), 27);
    EXPECT_TRUE(scene->restarted);

    // Q goes to the title 155 frames after it is pressed, leaving no score.
    game.stepFrames(125);
    scene->score = 5000;
    openPauseMenu();
    hold(DIK_Q);
    EXPECT_EQ(page(0)->cursor, 1);
    game.stepFrames(154);
    EXPECT_EQ(game.sceneManager().current, scene);
    game.step();
    EXPECT_EQ(game.sceneManager().current, game.sceneManager().scenes[SceneManager::TITLE_SCENE].get());
    EXPECT_EQ(scene->score, 0u);
}

} // namespace
} // namespace pause_test
