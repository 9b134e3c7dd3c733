// A long frame of draws that cannot merge is handed to the rasterizer in
// parts as it is queued; the parts must come out as the whole frame would.
#include <cstdint>
#include <vector>

#include <platform/d3d11_backend.h>

#include "gl_fixture.h"

namespace gl_test {
namespace {

using GlQueueHandOver = GlTest;

// Several hand-overs' worth of draws.
constexpr int SPRITES = 300;

TEST_F(GlQueueHandOver, AFrameOfUnmergedDrawsGivesThePixelsOfDrawsFinishedOneAtATime)
{
    createSpritePipeline();
    std::vector<std::uint8_t> rgba(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &rgba[static_cast<std::size_t>(y * 16 + x) * 4];
            p[0] = static_cast<std::uint8_t>(16 * x);
            p[1] = static_cast<std::uint8_t>(16 * y);
            p[2] = 120;
            p[3] = static_cast<std::uint8_t>(60 + 12 * x);
        }
    addTexture("GRADIENT", 16, 16, rgba);
    // Every sprite changes the blend state, so each goes to the driver as a
    // draw of its own; they overlap, so the order of all of them shows.
    const auto drawFrame = [this](bool finishEach) {
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
        gfx.setViews("DEFAULT");
        gfx.setDepthStencilState("NOTHING");
        for (int i = 0; i < SPRITES; ++i) {
            gfx.setBlendState(i % 3 == 0 ? "ADD" : "ALPHA");
            gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.1 + 0.8 * (i % 29) / 29.0);
            drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "GRADIENT", 200 + (i * 7) % 240, 150 + (i * 11) % 180, 48, 48,
                       5.0 * i);
            if (finishEach)
                targetPixels("DEFAULT");
        }
        gfx.setBlendState("NOTHING");
        return targetPixels("DEFAULT");
    };
    const std::uint64_t merged = platform::d3d11::mergedDrawCount();
    const std::vector<std::uint8_t> oneAtATime = drawFrame(true);
    const std::vector<std::uint8_t> queued = drawFrame(false);
    EXPECT_EQ(platform::d3d11::mergedDrawCount(), merged) << "the draws were to go one by one";
    ASSERT_EQ(queued.size(), oneAtATime.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < queued.size(); ++i)
        differing += queued[i] != oneAtATime[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_FALSE(near(at(queued, 300, 250), {26, 51, 77, 255})) << "the sprites were drawn";
}

} // namespace
} // namespace gl_test
