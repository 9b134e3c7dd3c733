// The two scenes as the scene controller sees them: construction, enter,
// and the game status helpers of the shooting scene.
#include <limits>

#include <gtest/gtest.h>

#include "game/framework/effect.h"
#include "game/framework/globals.h"
#include "game/menu/pause_pages.h"
#include "game/menu/title_scene.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"
#include "tests/support/headless_game.h"

using testing_support::HeadlessGame;

namespace {

// An effect that counts its updates, draws nothing and does not end itself, so it stays in
// whatever list it has joined. The tests start a headless game, switch scenes through the scene
// manager and read the results from the global scene and effect pointers.
struct IdleEffect : Effect {
    void update() override { ++frame; }
    void draw() override {}
};

} // namespace

TEST(Scenes, ShootingSceneConstructionMakesTheSharedLists)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    // These check capacity, not size: the room is reserved when the scene is built, before it is
    // entered.
    EXPECT_GE(g_enemyList->enemies.capacity(), 300u);
    EXPECT_GE(g_playerShots->capacity(), 100u);
    EXPECT_GE(g_items->capacity(), 5000u);
    EXPECT_NE(g_stgScene->pausePages, nullptr);
    EXPECT_EQ(g_stgScene->pausePages->current, nullptr);
    EXPECT_GE(g_stgScene->dropPhase, 1);
    EXPECT_LE(g_stgScene->dropPhase, 3);
    EXPECT_GE(g_stgScene->dropCount, 1);
    EXPECT_LE(g_stgScene->dropCount, 2);
    EXPECT_EQ(g_stgScene->pointPool, 10000);
    EXPECT_EQ(g_stgScene->continues, 5);
    EXPECT_EQ(getDifficulty(), "");
}

TEST(Scenes, ShootingSceneMakesItsTargetsOnFirstEnter)
{
    testing_support::HeadlessOptions options;
    // Size index 1 scales the screen by 1.5, so the 384 wide shooting screen gets a viewport 576
    // wide.
    options.config.windowSizeIndex = 1;
    HeadlessGame game(options);
    ASSERT_TRUE(game.start());
    EXPECT_FALSE(g_stgScene->prepared);
    game.sceneManager().changeScene(1);
    EXPECT_TRUE(g_stgScene->prepared);
    EXPECT_NE(g_graphics->renderTargetViews["STG_SECOND"], nullptr);
    EXPECT_NE(g_graphics->renderTargetViews["SAVED2"], nullptr);
    ASSERT_NE(g_graphics->viewports["STG_SCREEN"], nullptr);
    EXPECT_FLOAT_EQ(g_graphics->viewports["STG_SCREEN"]->Width, 384.0f * 1.5f);

    // The shooting scene clears its own target at the start of each update.
    game.step();
    EXPECT_FALSE(game.frameLog().clearsOf("STG_SECOND").empty());
}

TEST(Scenes, AddScoreRaisesTheHighScore)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    STGScene& scene = *g_stgScene;
    // The first 600 stays under the high score of 1000 and leaves it alone; the second brings the
    // score to 1200 and the high score with it.
    scene.hiScore = 1000;
    scene.addScore(600);
    EXPECT_EQ(scene.hiScore, 1000u);
    scene.addScore(600);
    EXPECT_EQ(scene.score, 1200u);
    EXPECT_EQ(scene.hiScore, 1200u);
    // Unsigned comparison: a score past 2^63 still counts as higher.
    scene.score = std::numeric_limits<std::uint64_t>::max() - 10;
    scene.addScore(5);
    EXPECT_EQ(scene.hiScore, std::numeric_limits<std::uint64_t>::max() - 5);
}

TEST(Scenes, OverlayAdditionsJoinOnlyAtTheEndOfAPausedFrame)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    game.sceneManager().changeScene(1);
    g_effectManager->addOverlayLater(std::make_shared<IdleEffect>(), 2);
    // In a running frame the overlay stays in the queue; it is neither added nor dropped. The
    // paused frame that follows moves it to overlays[2].
    game.step();
    EXPECT_TRUE(g_effectManager->overlays[2].empty());
    EXPECT_EQ(g_effectManager->overlayPending.size(), 1u);
    g_stgScene->paused = true;
    game.step();
    EXPECT_EQ(g_effectManager->overlays[2].size(), 1u);
    EXPECT_TRUE(g_effectManager->overlayPending.empty());
}

TEST(Scenes, PausedShootingSceneHoldsItsFrameCounter)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    game.sceneManager().changeScene(1);
    game.stepFrames(5);
    // Five frames give exactly 5, so changing the scene does not count as a frame.
    EXPECT_EQ(g_stgScene->frame, 5);
    g_stgScene->paused = true;
    game.stepFrames(5);
    EXPECT_EQ(g_stgScene->frame, 5);
}

TEST(Scenes, TitleSceneStartsOnTheLoadingPage)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    EXPECT_EQ(g_titleScene->currentPageIndex, 0);
    EXPECT_DOUBLE_EQ(g_titleScene->blurAlpha, 1.0);
    EXPECT_EQ(g_titleScene->blurSteps, 60);
    // Entering again is the return from a game: it builds nothing new and
    // opens the main menu.
    TitlePage* loadingPage = g_titleScene->pages[0].get();
    // The start has already entered the title scene once, so this is the second entry. The page's
    // address is compared to show that the pages were kept, and page 1 is the main menu.
    game.sceneManager().changeScene(0);
    EXPECT_EQ(g_titleScene->pages[0].get(), loadingPage);
    EXPECT_EQ(g_titleScene->currentPageIndex, 1);
}
