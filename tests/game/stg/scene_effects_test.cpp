// Which effects the scene makes, when, on which layer and with what: the
// plates of a new game, the scene-in wipe, the item line, the pause and
// game-over overlays, the rain area and title, the drops and the extend
// banner.
#include <algorithm>

#include "game/stg/items.h"
#include "tests/game/stg/stg_fixture.h"

namespace stg_test {
namespace {

// The two effects are picked by position, so this also fixes the order in which a new game makes
// them. The casts turn a layer entry of another type into null, which stops the test before its
// request is read.
TEST_F(StgSceneTest, NewGameAddsTheDifficultyPlateAndThePoolWater)
{
    setPlaySettings("FERRIN", "LUNATIC");
    startGameQuietly();
    const auto& layer = g_effectManager->layers[3];
    ASSERT_EQ(layer.size(), 2u);
    const auto* plate = dynamic_cast<const MadeEffect*>(layer[0].get());
    const auto* water = dynamic_cast<const MadeEffect*>(layer[1].get());
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(plate->request.kind, "EF_stg_difficulty");
    EXPECT_EQ(plate->request.text, "LUNATIC");
    EXPECT_EQ(water->request.kind, "EF_pool_water");

    // The next game clears them first.
    startGameQuietly();
    EXPECT_EQ(g_effectManager->layers[3].size(), 2u);
}

// Both effects hang on the updates since the start of a game: 111 of them bring no item line, the
// 112th does. HALDE has the line at 150 instead of 120, and a restarted game gets the line but no
// wipe pieces.
TEST_F(StgSceneTest, SceneInWipeAndItemLineComeOncePerGame)
{
    struct Case {
        const char* player;
        bool restarted;
        std::size_t pieces;
        double line;
    };
    for (const Case& c : {Case{"FERRIN", false, 50, 120.0}, Case{"HALDE", false, 50, 150.0},
             Case{"POMELIN", true, 0, 120.0}}) {
        SCOPED_TRACE(c.player);
        setPlaySettings(c.player, "NORMAL");
        startGameQuietly();
        // Set between the start and the first update, when the wipe has not been made yet and the
        // flag can still hold back all 50 pieces.
        scene->restarted = c.restarted;
        runFrames(111);
        EXPECT_TRUE(madeInLayer(2, "EF_item_border_line").empty());
        scene->update();
        EXPECT_EQ(madeInLayer(7, "EF_change_scene_stencil").size(), c.pieces);
        const auto lines = madeInLayer(2, "EF_item_border_line");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->request.values[0], c.line);

        // A stage change brings neither again.
        scene->nextStageRequested = true;
        // 200 updates run well past the 112 that brought the line the first time, so a count that
        // began again with the stage would show up as a second line or as further pieces.
        runFrames(200);
        EXPECT_EQ(madeInLayer(7, "EF_change_scene_stencil").size(), c.pieces);
        EXPECT_EQ(madeInLayer(2, "EF_item_border_line").size(), 1u);
    }
}

TEST_F(StgSceneTest, PauseAndGameOverLayTheirOverlays)
{
    startGameQuietly();
    scene->frame = 120;
    pressKey(8);
    scene->update();
    EXPECT_EQ(madeInOverlay(2, "EF_box_filter_sampling").size(), 1u);
    EXPECT_TRUE(madeInOverlay(0, "EF_credit").empty());

    // The second game has to drop the filter of the first, because the count expected below is one
    // again and not two. The pause key is let go before the update, which leaves the missing life
    // as the cause of the overlays.
    startGameQuietly();
    releaseKey(8);
    scene->lives = -1;
    scene->update();
    EXPECT_EQ(madeInOverlay(2, "EF_box_filter_sampling").size(), 1u);
    EXPECT_EQ(madeInOverlay(0, "EF_credit").size(), 1u);
}

// One update with the key newly down starts the rain and makes both effects. The area takes the
// player's x as its centre and 175, the width of HALDE's rain, as its second value. The title goes
// to 15, 390, where the panel has its rain gauge.
TEST_F(StgSceneTest, StartingTheRainOpensItsAreaAndTitle)
{
    setPlaySettings("HALDE", "NORMAL");
    startGameQuietly();
    player()->x = 150.0;
    scene->rainGauge = 120;
    pressKey(6);
    scene->update();
    const auto areas = madeInLayer(8, "EF_rain_area");
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->request.values[0], 150.0);
    EXPECT_EQ(areas[0]->request.values[1], 175.0);
    const auto titles = madeInLayer(3, "EF_rain_string");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->request.values[0], 15.0);
    EXPECT_EQ(titles[0]->request.values[1], 390.0);
}

// A drop goes to the gauge only while the gauge is below 300 and no rain falls, so 299 is the last
// value that still takes one. Otherwise it goes to the point pool, even with an empty gauge during
// rain.
TEST_F(StgSceneTest, RainItemsFeedTheGaugeUntilItIsFullOrItRains)
{
    struct Case {
        int gauge;
        bool raining;
        bool toGauge;
    };
    for (const Case& c : {Case{0, false, true}, Case{299, false, true}, Case{300, false, false},
             Case{0, true, false}, Case{300, true, false}}) {
        SCOPED_TRACE(std::to_string(c.gauge) + (c.raining ? " raining" : ""));
        startGameQuietly();
        scene->rainGauge = c.gauge;
        scene->raining = c.raining;
        scene->onRainItem();
        const auto drops = madeInLayer(3, "EF_drop");
        ASSERT_EQ(drops.size(), 1u);
        const StgEffectRequest& drop = drops[0]->request;
        EXPECT_EQ(drop.toRainGauge, c.toGauge);
        EXPECT_EQ(drop.toPointPool, !c.toGauge);
        // The start x may vary, so its range is checked: 7 to 23 for the gauge, 478 to 578 for the
        // pool.
        const double centre = c.toGauge ? 15.0 : 528.0;
        const double spread = c.toGauge ? 8.0 : 50.0;
        EXPECT_GE(drop.values[0], centre - spread);
        EXPECT_LE(drop.values[0], centre + spread);
        EXPECT_EQ(drop.values[1], c.toGauge ? 309.0 : 300.0);
        EXPECT_EQ(drop.values[2], 8.0);
        EXPECT_EQ(drop.values[3], 90.0);
        EXPECT_EQ(drop.values[4], 0.5);
        // Nothing changes until the drop arrives.
        EXPECT_EQ(scene->rainGauge, c.gauge);
    }
}

// An update makes dropCount drops when the scene frame modulo 5 equals dropPhase. A phase drawn
// anew on a match can match again on the very next frame: 1 at frame 6, 2 at 7 and 3 at 8, but
// then 1 at frame 11 at the earliest.
TEST_F(StgSceneTest, DecorativeDropsFallInsideTheAreaAtMostThreeFramesInFive)
{
    startGameQuietly();
    scene->raining = true;
    // Far more time than 300 updates use up, so the rain cannot end during the loop.
    scene->rainTime = 1.0e9;
    scene->rainCenterX = 200.0;
    scene->rainWidth = 125.0;
    std::vector<int> framesWithDrops;
    std::size_t seen = 0;
    for (int i = 0; i < 300; ++i) {
        // Both values are read before the update, because a matching update replaces the phase it
        // has just used.
        const int count = scene->dropCount;
        const int phase = scene->dropPhase;
        scene->update();
        const auto drops = madeInLayer(8, "EF_drop");
        // The layer still holds the drops of earlier frames, so the new ones are those past the
        // count seen last time.
        const std::size_t fresh = drops.size() - seen;
        if (scene->frame % 5 == phase) {
            ASSERT_EQ(fresh, static_cast<std::size_t>(count));
            framesWithDrops.push_back(scene->frame);
        } else {
            ASSERT_EQ(fresh, 0u);
        }
        for (std::size_t d = seen; d < drops.size(); ++d) {
            const StgEffectRequest& drop = drops[d]->request;
            // 62 is half of the 125 width with the fraction dropped, so drops start between 138
            // and 262.
            ASSERT_GE(drop.values[0], 200.0 - 62.0);
            ASSERT_LE(drop.values[0], 200.0 + 62.0);
            ASSERT_EQ(drop.values[1], 12.0);
            ASSERT_EQ(drop.values[2], static_cast<double>(9.8f));
            ASSERT_EQ(drop.values[5], 468.0);
            ASSERT_FALSE(drop.toRainGauge || drop.toPointPool);
        }
        seen = drops.size();
    }
    // Without this check the loop below would pass even if no drop had fallen.
    ASSERT_FALSE(framesWithDrops.empty());
    for (int f : framesWithDrops) {
        EXPECT_NE(f % 5, 0);
        EXPECT_NE(f % 5, 4);
    }
}

TEST_F(StgSceneTest, ANewLifeShowsTheExtendBanner)
{
    startGameQuietly();
    // 18 pieces leave two to go: the first collect makes 19 and shows nothing, the second
    // completes the 20 and brings the banner.
    scene->lifePieces = 18;
    auto piece = std::make_shared<ItemLifePiece>(player()->x, player()->y);
    piece->collect();
    EXPECT_TRUE(madeInLayer(4, "EF_extend_string").empty());
    piece->collect();
    EXPECT_EQ(madeInLayer(4, "EF_extend_string").size(), 1u);
    ItemLife life(0.0, 0.0);
    life.collect();
    EXPECT_EQ(madeInLayer(4, "EF_extend_string").size(), 2u);
    EXPECT_EQ(scene->lives, 4);
}

} // namespace
} // namespace stg_test
