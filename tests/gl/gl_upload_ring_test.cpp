// The records of merged draws travel in a small ring buffer the CPU refills
// while the rasterizer still reads older parts of it: drawn over and over,
// a frame must come out the same while the ring goes round many times.
#include <platform/d3d11_backend.h>

#include "gl_fixture.h"

namespace gl_test {
namespace {

using GlUploadRing = GlTest;

constexpr int SPRITES = 600;

TEST_F(GlUploadRing, AFrameDrawnAgainAfterTheRingHasGoneRoundGivesTheSamePixels)
{
    createSpritePipeline();
    addFlatTexture("PATCH", {200, 120, 60, 160});
    // Overlapping half-transparent sprites, each with its own place, turn
    // and alpha: one long run of draws that differ only in their constants.
    const auto drawFrame = [this] {
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
        gfx.setViews("DEFAULT");
        gfx.setDepthStencilState("NOTHING");
        gfx.setBlendState("ALPHA");
        for (int i = 0; i < SPRITES; ++i) {
            gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.2 + 0.7 * (i % 37) / 37.0);
            drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "PATCH", 40 + (i * 13) % 560, 40 + (i * 29) % 400, 24, 24,
                       7.0 * i);
        }
        gfx.setBlendState("NOTHING");
        return targetPixels("DEFAULT");
    };
    const std::uint64_t before = platform::d3d11::mergedDrawCount();
    const std::vector<std::uint8_t> first = drawFrame();
    ASSERT_GT(platform::d3d11::mergedDrawCount() - before, SPRITES / 2u);
    // Every record takes well over 64 bytes: 150 frames of 600 sprites write
    // several megabytes, more than the ring holds, and some frames cross
    // from one part of it to the next.
    int differingFrames = 0;
    std::vector<std::uint8_t> again;
    for (int frame = 0; frame < 150; ++frame) {
        again = drawFrame();
        differingFrames += again != first;
    }
    EXPECT_EQ(differingFrames, 0);
    // The sprites were drawn.
    EXPECT_FALSE(near(at(again, 40, 40), {26, 51, 77, 255}));
}

} // namespace
} // namespace gl_test
