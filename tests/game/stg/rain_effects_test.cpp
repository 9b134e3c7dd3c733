// Rain drops that feed the gauge and the pool, the rain area and the rain
// title with its copies.
#include <cmath>
#include <filesystem>
#include <memory>

#include "game/stg/rain_effects.h"
#include "tests/game/stg/hud_draws.h"

namespace stg_test {
namespace {

// Checks the effects around the rain: drops that fill the gauge or the pool, the rain area, and
// the title with its fading copies. Most are built by hand and stepped with update(), so their
// frame counts are exact. They meet in the shared scene, whose rainGauge, pointPool and raining
// flag a test sets first; the area and the title close once raining is false. Drawing is checked
// through the quads quadsOf() collects, and the last test compiles the shaders.
class RainEffectsTest : public HudDrawTest {
protected:
    void SetUp() override
    {
        HudDrawTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it must be
        // checked here before a game starts on an unfinished fixture.
        if (HasFatalFailure())
            return;
        startGameQuietly();
    }

    // Updates until the effect sets its dead flag; the number of updates.
    static int updatesUntilDead(Effect& effect, int limit = 1000)
    {
        // Counts from the first update made here, not from the effect's birth, and includes the
        // one that sets the flag. The limit keeps an effect that never dies from hanging the test.
        for (int n = 1; n <= limit; ++n) {
            effect.update();
            if (effect.dead)
                return n;
        }
        return -1;
    }
};

TEST_F(RainEffectsTest, DropsFeedTheGaugeOrThePoolWhenTheyArrive)
{
    struct Case {
        const char* name;
        const char* player;
        bool toGauge;
        std::int32_t gauge, pool;
        int updates;         // until the drop arrives
        std::int32_t gaugeAfter, poolAfter;
    };
    // Gauge drops start at y 309 and pool drops at 300, falling 8 a frame.
    const std::vector<Case> cases = {
        // 460 - 100 * 0.506 = 409.4: the 13th update reaches 413.
        {"gauge drop", "FERRIN", true, 100, 10000, 13, 101, 10000},
        {"gauge drop into a full gauge", "FERRIN", true, 300, 10000, 1, 300, 10000},
        // 370 - 10000 * 0.0012 = 358: the 8th update reaches 364.
        {"pool drop", "FERRIN", false, 0, 10000, 8, 0, 10020},
        {"pool drop for POMELIN", "POMELIN", false, 0, 10000, 8, 0, 10040},
        // A full pool counts at 310 and stays full.
        {"pool drop into a full pool", "POMELIN", false, 0, 50000, 2, 0, 50000},
        {"pool drop near the cap", "FERRIN", false, 0, 49990, 2, 0, 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPlaySettings(c.player, "NORMAL");
        scene->rainGauge = c.gauge;
        scene->pointPool = c.pool;
        // The sixth argument is the bottom limit. A drop with a target must ignore it, since it
        // starts at 309 or 300, already past 0.
        EF_drop drop(15.0, c.toGauge ? 309.0 : 300.0, static_cast<double>(8.0f), 90.0, static_cast<double>(0.5f), 0.0,
            c.toGauge, !c.toGauge);
        EXPECT_EQ(updatesUntilDead(drop), c.updates);
        EXPECT_EQ(scene->rainGauge, c.gaugeAfter);
        EXPECT_EQ(scene->pointPool, c.poolAfter);
        EXPECT_EQ(drop.frame, 0);
    }
}

TEST_F(RainEffectsTest, DropWithoutTargetFallsUntilItPassesTheBottom)
{
    // At 105 degrees each update moves the drop about 9.47 down and 2.5 left. The 48th reaches y
    // 466.4, still within 468; the 49th ends at 475.8 and kills it.
    EF_drop drop(474.0, 12.0, static_cast<double>(9.8f), 105.0, static_cast<double>(0.5f), 468.0);
    double lastY = drop.y;
    while (!drop.dead) {
        // Taken before the update, so after the loop it holds the last height at which the drop
        // was still alive.
        lastY = drop.y;
        drop.update();
        ASSERT_LT(drop.y, 1000.0);
    }
    EXPECT_LE(lastY, 468.0);
    EXPECT_GT(drop.y, 468.0);
    EXPECT_LT(drop.x, 474.0);
    EXPECT_EQ(scene->rainGauge, 0);
    EXPECT_EQ(scene->pointPool, 10000);

    const auto quads = quadsOf([&drop] { drop.draw(); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].vertexBuffer, "BREAK_LIGHT_VB");
    EXPECT_EQ(quads[0].texture, "DROP");
    EXPECT_EQ(quads[0].pixelShader, "SIMPLE_ALPHA");
    EXPECT_FLOAT_EQ(quads[0].pixel(0), 0.8f);
    EXPECT_NEAR(quads[0].width, 4.0, 1e-4);
    EXPECT_NEAR(quads[0].x, drop.x, 1e-3);
}

TEST_F(RainEffectsTest, RainItemsSendDropsToTheGaugeOrThePool)
{
    struct Case {
        bool raining;
        std::int32_t gauge;
        bool toGauge;
    };
    // A gauge at 299 still takes a drop, while 300 is full and sends it to the pool. During the
    // rain the pool gets it even when the gauge is empty.
    for (const Case& c : {Case{false, 0, true}, Case{false, 299, true}, Case{false, 300, false}, Case{true, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.raining) + " " + std::to_string(c.gauge));
        g_effectManager->clearLayer(3);
        scene->raining = c.raining;
        scene->rainGauge = c.gauge;
        scene->onRainItem();
        ASSERT_EQ(g_effectManager->layers[3].size(), 1u);
        auto* drop = dynamic_cast<EF_drop*>(g_effectManager->layers[3][0].get());
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(drop->toRainGauge, c.toGauge);
        EXPECT_EQ(drop->toPointPool, !c.toGauge);
        EXPECT_DOUBLE_EQ(drop->y, c.toGauge ? 309.0 : 300.0);
        EXPECT_NEAR(drop->x, c.toGauge ? 15.0 : 528.0, c.toGauge ? 8.0 : 50.0);
    }
}

TEST_F(RainEffectsTest, RainAreaOpensOverEightFramesAndClosesAfterTheRain)
{
    scene->raining = true;
    EF_rain_area area(200.0, 125.0);
    // One update adds an eighth of 125, or 15.625, so the eighth completes the width and the 50
    // after it must not widen it further.
    for (int n = 1; n <= 8; ++n) {
        area.update();
        EXPECT_DOUBLE_EQ(area.width, 125.0 * 0.125 * n);
    }
    for (int n = 0; n < 50; ++n)
        area.update();
    EXPECT_DOUBLE_EQ(area.width, 125.0);
    EXPECT_FALSE(area.dead);

    const auto quads = quadsOf([&area] { area.draw(); });
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].pixelShader, "RAIN_AREA");
    EXPECT_EQ(quads[0].texture, "SECOND");
    // 125 / 1280 is half the width over 640, and the centre is given on the same scale as 200 /
    // 640.
    EXPECT_FLOAT_EQ(quads[0].pixel(0), static_cast<float>(125.0 / 1280.0));
    EXPECT_FLOAT_EQ(quads[0].pixel(4), static_cast<float>(200.0 / 640.0));
    EXPECT_FLOAT_EQ(quads[0].pixel(12), area.phase);
    EXPECT_GT(area.phase, 0.0f);
    EXPECT_LE(area.phase, 0.25f);
    EXPECT_EQ(quads[1].pixelShader, "SIMPLE");
    EXPECT_EQ(quads[1].texture, "THIRD");
    EXPECT_NEAR(quads[1].width, 640.0, 1e-3);

    scene->raining = false;
    EXPECT_EQ(updatesUntilDead(area), 9);

    // An area without width still ends with the rain.
    EF_rain_area empty(200.0, 0.0);
    EXPECT_EQ(updatesUntilDead(empty), 1);
}

TEST_F(RainEffectsTest, RainTitleLeavesATrailPulsesAndWipesAway)
{
    scene->raining = true;
    EF_rain_string title(15.0, 390.0);
    std::vector<std::shared_ptr<EF_rain_string_afterimage>> copies;
    // New copies wait in the manager's pending list. The manager is not updated here, so the list
    // is emptied by hand, or the next call would count them again.
    const auto takeCopies = [&copies] {
        for (auto& [effect, layer] : g_effectManager->pending) {
            EXPECT_EQ(layer, 3);
            copies.push_back(std::dynamic_pointer_cast<EF_rain_string_afterimage>(effect));
        }
        g_effectManager->pending.clear();
    };

    title.update();
    takeCopies();
    ASSERT_EQ(copies.size(), 1u);
    // The copy is made before the title shrinks, so it keeps 1.0 while the title has already lost
    // 0.0166.
    EXPECT_DOUBLE_EQ(copies[0]->scale, 1.0);
    EXPECT_DOUBLE_EQ(copies[0]->growth, 0.0);
    // Together with the first update these are frames 0 to 14; a copy on each even frame makes 8.
    for (int n = 1; n < 15; ++n)
        title.update();
    takeCopies();
    EXPECT_EQ(copies.size(), 8u);
    EXPECT_NEAR(title.scale, 1.0 - 15 * 0.0166, 1e-6);

    title.update(); // frame 15: the first pulse
    takeCopies();
    ASSERT_EQ(copies.size(), 9u);
    EXPECT_NEAR(copies.back()->growth, 0.0375, 1e-7);
    for (int n = 16; n < 40; ++n)
        title.update();
    takeCopies();
    EXPECT_EQ(copies.size(), 9u + 4u); // frames 20, 25, 30, 35

    SeenQuad quad = quadsOf([&title] { title.draw(); }).at(0);
    EXPECT_EQ(quad.pixelShader, "SIMPLE");
    EXPECT_EQ(quad.texture, "RAIN_GAUGE_STRING");
    EXPECT_NEAR(quad.x, 15.0, 1e-3);
    EXPECT_NEAR(quad.y, 390.0, 1e-3);

    scene->raining = false;
    // The value given to the wipe shader falls by 0.1 an update, from 0.9 to 0.1 after nine; the
    // tenth would bring it to zero, and there the title dies.
    for (int n = 1; n <= 9; ++n) {
        title.update();
        ASSERT_FALSE(title.dead);
        quad = quadsOf([&title] { title.draw(); }).at(0);
        EXPECT_EQ(quad.pixelShader, "DL_BOTTOM");
        EXPECT_NEAR(quad.pixel(0), 1.0 - 0.1 * n, 1e-6);
    }
    title.update();
    EXPECT_TRUE(title.dead);
    takeCopies();
    // The update that finds the rain over still pulses at frame 40; none after.
    EXPECT_EQ(copies.size(), 14u);
}

TEST_F(RainEffectsTest, TitleCopiesFadeOverTenUpdates)
{
    EF_rain_string_afterimage trail(15.0, 390.0, 0.9);
    EF_rain_string_afterimage pulse(15.0, 390.0, 0.75, 0.0375f);
    for (int n = 1; n <= 9; ++n) {
        trail.update();
        pulse.update();
    }
    EXPECT_FALSE(trail.dead);
    EXPECT_NEAR(trail.alpha, 0.1, 1e-6);
    EXPECT_DOUBLE_EQ(trail.scale, 0.9);
    const auto quads = quadsOf([&pulse] { pulse.draw(); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].pixelShader, "SIMPLE_ALPHA");
    EXPECT_EQ(quads[0].blend, blendState("ADD"));
    EXPECT_NEAR(quads[0].pixel(0), 0.1, 1e-6);
    trail.update();
    pulse.update();
    EXPECT_TRUE(trail.dead);
    EXPECT_TRUE(pulse.dead);
    // The update that kills the copy still adds its growth: ten steps of 0.0375 make 0.375.
    EXPECT_NEAR(pulse.scale, 0.75 + 0.375, 1e-6);
}

TEST_F(RainEffectsTest, StartingTheRainOpensTheAreaAndTheTitle)
{
    scene->rainGauge = 100;
    player()->x = 180.0;
    pressKey(6);
    scene->startRain();
    ASSERT_TRUE(scene->raining);
    ASSERT_EQ(g_effectManager->layers[8].size(), 1u);
    auto* area = dynamic_cast<EF_rain_area*>(g_effectManager->layers[8][0].get());
    ASSERT_NE(area, nullptr);
    EXPECT_DOUBLE_EQ(area->centerX, 180.0);
    EXPECT_DOUBLE_EQ(area->fullWidth, 125.0);
    bool titleFound = false;
    // Layer 3 is searched by type, so other effects there do no harm, whereas layer 8 must hold
    // the area alone.
    for (const auto& effect : g_effectManager->layers[3]) {
        if (auto* title = dynamic_cast<EF_rain_string*>(effect.get())) {
            titleFound = true;
            EXPECT_DOUBLE_EQ(title->x, 15.0);
            EXPECT_DOUBLE_EQ(title->y, 390.0);
        }
    }
    EXPECT_TRUE(titleFound);
}

// The game's shaders of the gauge, the pool water, the rain area and the
// blur compile as the game loads them.
TEST_F(RainEffectsTest, EffectShadersCompile)
{
    const std::filesystem::path sources = std::filesystem::path(ORVALE_SOURCE_DIR) / "data" / "GAMEDATA" / "line_hlsl" / "PixelShader" / "effect";
    // The shaders are loaded by a path relative to the working directory, so the sources are first
    // copied into the same folders there.
    std::filesystem::create_directories("GAMEDATA/line_hlsl/PixelShader/effect");
    for (const char* file : {"RainGauge", "PoolWater", "RainArea", "BoxFilterSampling"}) {
        SCOPED_TRACE(file);
        const std::string name = std::string(file) + ".hlsl";
        std::filesystem::copy_file(sources / name, "GAMEDATA/line_hlsl/PixelShader/effect/" + name,
            std::filesystem::copy_options::overwrite_existing);
        // Cleared for each file, so that a box reported below belongs to this shader and its text
        // explains the failure.
        platform::clearRecordedMessageBoxes();
        EXPECT_TRUE(g_graphics->createPixelShader("GAMEDATA\\line_hlsl\\PixelShader\\effect\\" + name,
            std::string("TEST_") + file + "_PS"));
        for (const auto& box : platform::recordedMessageBoxes())
            ADD_FAILURE() << box.text;
    }
}

} // namespace
} // namespace stg_test
