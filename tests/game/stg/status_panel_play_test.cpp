// The status panel and the scene's plates inside the running program: the
// main loop draws them every frame of a game, paused or not.
#include <gtest/gtest.h>

#include <platform/dinput.h>

#include "tests/game/stg/hud_draws.h"
#include "tests/game/stg/shooting_game_fixture.h"

namespace stg_test {
namespace {

class StatusPanelPlayTest : public ShootingGameTest {
protected:
    std::vector<SeenQuad> lastFrame()
    {
        std::vector<SeenQuad> quads;
        for (const platform::DrawRecord* draw : game.frameLog().lastFrameDraws())
            quads.push_back(readQuad(*draw));
        return quads;
    }

    static std::vector<SeenQuad> withShader(const std::vector<SeenQuad>& quads, const std::string& shader)
    {
        std::vector<SeenQuad> found;
        for (const SeenQuad& quad : quads) {
            if (quad.pixelShader == shader)
                found.push_back(quad);
        }
        return found;
    }

};

TEST_F(StatusPanelPlayTest, EveryFrameOfAGameDrawsThePanelAndThePlates)
{
    // Stand-ins for two images that the data does not hold.
    game.addSprite("POOL_WATER", "POOL_WATER_VB", 384, 520);
    game.addSprite("RAIN_GAUGE", "RAIN_GAUGE_VB", 24, 152);
    enterShootingScene();
    g_stgScene->score = 1234;
    g_stgScene->rainGauge = 150;
    game.stepFrames(140);

    auto quads = lastFrame();
    // The score, fully faded in, right-aligned at 616.
    std::vector<double> scoreDigits;
    for (const SeenQuad& quad : withShader(quads, "NUMBER_ALPHA")) {
        if (std::abs(quad.y - 89.0) < 1e-3)
            scoreDigits.push_back(quad.x);
    }
    ASSERT_EQ(scoreDigits.size(), 5u); // four digits and a separator
    EXPECT_NEAR(scoreDigits.front(), 616.0, 1e-3);
    // The gauge through its own shader, half full.
    const auto gauge = withShader(quads, "RAIN_GAUGE");
    ASSERT_EQ(gauge.size(), 1u);
    EXPECT_FLOAT_EQ(gauge[0].pixel(0), 0.5f);
    EXPECT_FLOAT_EQ(gauge[0].pixel(16), 140.0f);
    EXPECT_NEAR(gauge[0].x, 15.0, 1e-3);
    EXPECT_NEAR(gauge[0].y, 390.0, 1e-3);
    // The point pool's water and the difficulty plate, now in the panel.
    const auto water = withShader(quads, "POOL_WATER");
    ASSERT_EQ(water.size(), 1u);
    EXPECT_NEAR(water[0].x, 527.0, 1e-3);
    EXPECT_NEAR(water[0].y, 386.0, 0.1);

    // Paused, the panel stays and the plates stand still.
    g_stgScene->paused = true;
    game.stepFrames(3);
    quads = lastFrame();
    EXPECT_EQ(withShader(quads, "RAIN_GAUGE").size(), 1u);
    EXPECT_EQ(withShader(quads, "POOL_WATER").size(), 1u);
    EXPECT_FLOAT_EQ(withShader(quads, "RAIN_GAUGE")[0].pixel(16), 140.0f);
}

} // namespace
} // namespace stg_test
