// The game's shaders of the rain gauge, the point pool's water, the rain
// area and the pause blur, drawn on the OpenGL backend and read back.
#include <cctype>
#include <vector>

#include "gl_fixture.h"

namespace gl_test {
namespace {

// Expected colours, compared through near() so that small rounding in the draw does not fail a
// test.
const Rgba BLACK{0, 0, 0, 255};
const Rgba BLUE{0, 0, 255, 255};
const Rgba WHITE{255, 255, 255, 255};

// Compiles the four effect shaders under the keys the tests draw with, and leaves SECOND cleared
// to opaque black and bound as the target. Each test then sets a constant buffer, draws a sprite
// and reads SECOND back.
class GlRainShaders : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Leaving the base SetUp early does not leave this one, so ready_ has to be checked before
        // gfx is used.
        if (!ready_)
            return;
        createSpritePipeline();
        gfx.createConstantBuffer<Kestrix::CB_PIXEL_2PARAM>("CB_PIXEL_2PARAM");
        // The key is derived from the file name: an underscore goes before each capital but the
        // first, so RainGauge becomes RAIN_GAUGE_PS. The tests pass drawSprite the same name
        // without _PS.
        for (const char* name : {"RainGauge", "PoolWater", "RainArea", "BoxFilterSampling"}) {
            std::string key;
            for (const char* c = name; *c; ++c) {
                if (c != name && std::isupper(static_cast<unsigned char>(*c)))
                    key += '_';
                key += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
            }
            ASSERT_TRUE(gfx.createPixelShader(std::string("GAMEDATA\\line_hlsl\\PixelShader\\effect\\") + name + ".hlsl",
                                              key + "_PS"))
                << name;
        }
        gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        gfx.setViews("SECOND");
        gfx.setDepthStencilState("NOTHING");
    }
};

TEST_F(GlRainShaders, GaugeFillsFromTheBottomUpToItsLevel)
{
    addFlatTexture("WATER", BLUE);
    struct Case {
        float level;
        bool top, middleLow, bottom;
    };
    // The gauge spans y 164..316 at x 320: top 170, just under the middle
    // 250, bottom 310.
    for (const Case& c : {Case{0.0f, false, false, false}, Case{0.5f, false, true, true}, Case{1.0f, true, true, true}}) {
        SCOPED_TRACE(c.level);
        // Every level starts from black, so blue left by the level before cannot pass for this
        // one's.
        gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        gfx.prepareCBPixel2Param("CB_PIXEL_2PARAM", c.level, 100.0);
        drawSprite("RAIN_GAUGE", "CB_PIXEL_2PARAM", "WATER", 320, 240, 24, 152);
        const auto pixels = targetPixels("SECOND");
        // Index 2 is blue. At level 0.5 the surface lies at 164 + 76 = 240, so 170 stays dark
        // while 250 and 310 are blue.
        EXPECT_EQ(at(pixels, 320, 170)[2] > 128, c.top);
        EXPECT_EQ(at(pixels, 320, 250)[2] > 128, c.middleLow);
        EXPECT_EQ(at(pixels, 320, 310)[2] > 128, c.bottom);
        EXPECT_TRUE(near(at(pixels, 320, 140), BLACK));
    }
}

TEST_F(GlRainShaders, PoolWaterHasASurfaceAtItsTop)
{
    addFlatTexture("WATER", BLUE);
    gfx.prepareCBPixel2Param("CB_PIXEL_2PARAM", 0.0, 0.2);
    // The sprite spans y 140..340, so the black expected at y 141 lies inside it: the shader
    // itself must leave that row empty.
    drawSprite("POOL_WATER", "CB_PIXEL_2PARAM", "WATER", 320, 240, 200, 200);
    const auto pixels = targetPixels("SECOND");
    // Above the wave nothing; below it the water.
    EXPECT_TRUE(near(at(pixels, 320, 141), BLACK));
    EXPECT_GT(at(pixels, 320, 240)[2], 128);
    EXPECT_LT(at(pixels, 320, 240)[0], 32);
}

TEST_F(GlRainShaders, RainAreaTintsOnlyItsBand)
{
    addFlatTexture("PICTURE", WHITE);
    // Centre at half the screen, half width a tenth of it: x 256..384.
    gfx.prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.1f, 0.5f, 0.0f, 0.1f));
    drawSprite("RAIN_AREA", "CB_PIXEL_COLOR", "PICTURE", 320, 240, 640, 480);
    const auto pixels = targetPixels("SECOND");
    // Both points lie outside 256..384, one on each side of the band.
    EXPECT_TRUE(near(at(pixels, 100, 240), WHITE));
    EXPECT_TRUE(near(at(pixels, 500, 240), WHITE));
    EXPECT_LT(at(pixels, 320, 240)[0], 230);
    EXPECT_EQ(at(pixels, 320, 240)[3], 255);

    // A closed area leaves the picture as it is.
    gfx.prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.0f, 0.5f, 0.0f, 0.1f));
    // No clear is needed: the sprite covers the whole target and must replace the tinted picture.
    drawSprite("RAIN_AREA", "CB_PIXEL_COLOR", "PICTURE", 320, 240, 640, 480);
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 320, 240), WHITE));
}

TEST_F(GlRainShaders, BlurSoftensAnEdgeByItsStrength)
{
    // 64 x 4 texels: white on the left half, black on the right.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Stretched to 640 pixels a texel is 10 wide, so the edge falls at x 320; x 300 and
            // 340 are in texels 30 and 34.
            const std::uint8_t v = x < 32 ? 255 : 0;
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    }
    addTexture("EDGE", 64, 4, rgba);

    gfx.prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.0f, 1.0f, 1.0f, 0.0f));
    drawSprite("BOX_FILTER_SAMPLING", "CB_PIXEL_COLOR", "EDGE", 320, 240, 640, 480);
    auto pixels = targetPixels("SECOND");
    EXPECT_TRUE(near(at(pixels, 300, 240), WHITE));
    EXPECT_TRUE(near(at(pixels, 340, 240), BLACK));

    // Only the last component differs from the first draw, so it alone accounts for the softer
    // edge.
    gfx.prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.0f, 1.0f, 1.0f, 8 * 0.0166f));
    drawSprite("BOX_FILTER_SAMPLING", "CB_PIXEL_COLOR", "EDGE", 320, 240, 640, 480);
    pixels = targetPixels("SECOND");
    EXPECT_LT(at(pixels, 300, 240)[0], 250);
    EXPECT_GT(at(pixels, 340, 240)[0], 5);
    // Texel 2 is 30 texels from the edge: the blur must stay local.
    EXPECT_TRUE(near(at(pixels, 20, 240), WHITE));
}

} // namespace
} // namespace gl_test
