// Textures of one level are sampled without mipmaps: every pixel must be
// that of the sampler's own mipmapped filter, shrunk, enlarged and turned,
// for each of the filters the game's samplers use. A linear filter must
// really blend neighbouring texels.
#include <cstdlib>

#include "gl_fixture.h"

namespace gl_test {
namespace {

class GlOneLevelSampler : public GlTest {
protected:
    // The scene on a fresh device, with the mipmapped filters kept for
    // every texture or not.
    std::vector<std::uint8_t> scene(bool mipmapped)
    {
        TearDown();
        if (mipmapped)
            setenv("ORVALE_GL_MIPMAP_SAMPLERS", "1", 1);
        else
            unsetenv("ORVALE_GL_MIPMAP_SAMPLERS");
        SetUp();
        unsetenv("ORVALE_GL_MIPMAP_SAMPLERS");
        if (!ready_)
            return {};
        createSpritePipeline();
        addDiscTexture("DISC");
        const struct {
            const char* name;
            D3D11_FILTER filter;
        } samplers[] = {
            {"S_LINEAR", D3D11_FILTER_MIN_MAG_MIP_LINEAR},
            {"S_POINT", D3D11_FILTER_MIN_MAG_MIP_POINT},
            {"S_MIN_POINT_MAG_LINEAR", D3D11_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT},
            {"S_MIN_LINEAR_MAG_POINT", D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT},
        };
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
        gfx.setViews("DEFAULT");
        gfx.setDepthStencilState("NOTHING");
        gfx.setBlendState("ALPHA");
        int row = 0;
        for (const auto& s : samplers) {
            EXPECT_TRUE(gfx.createSamplerState(s.name, s.filter, D3D11_TEXTURE_ADDRESS_WRAP)) << s.name;
            gfx.samplerStateToPixelShader(s.name);
            const int sizes[][2] = {{5, 7}, {11, 9}, {16, 16}, {37, 23}, {90, 70}};
            int column = 0;
            for (const auto& size : sizes) {
                drawSprite("SIMPLE", "", "DISC", 50 + 120 * column, 60 + 110 * row, size[0], size[1],
                           17.0 * (column + 1) + 5.0 * row);
                ++column;
            }
            ++row;
        }
        gfx.setBlendState("NOTHING");
        return targetPixels("DEFAULT");
    }
};

TEST_F(GlOneLevelSampler, GivesThePixelsOfTheMipmappedFilter)
{
    if (!ready_)
        GTEST_SKIP();
    const std::vector<std::uint8_t> mipmapped = scene(true);
    const std::vector<std::uint8_t> oneLevel = scene(false);
    ASSERT_FALSE(oneLevel.empty());
    ASSERT_EQ(oneLevel.size(), mipmapped.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < oneLevel.size(); ++i)
        differing += oneLevel[i] != mipmapped[i];
    EXPECT_EQ(differing, 0u);
    // The sprites are there: the smallest and the largest of the first row.
    EXPECT_NE(at(oneLevel, 50, 60), (Rgba{26, 51, 76, 255}));
    EXPECT_NE(at(oneLevel, 530, 60), (Rgba{26, 51, 76, 255}));
}

// A texture of two texels, black and white, stretched over 64 pixels: a
// linear filter gives the greys between, the nearest texel only the two.
TEST_F(GlOneLevelSampler, LinearFilterBlendsNeighbouringTexels)
{
    if (!ready_)
        GTEST_SKIP();
    createSpritePipeline();
    addTexture("EDGE", 2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
    const struct {
        const char* name;
        D3D11_FILTER filter;
        bool blends;
    } cases[] = {
        {"S_LINEAR", D3D11_FILTER_MIN_MAG_MIP_LINEAR, true},
        {"S_POINT", D3D11_FILTER_MIN_MAG_MIP_POINT, false},
    };
    for (const auto& c : cases) {
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f));
        gfx.setViews("DEFAULT");
        gfx.setDepthStencilState("NOTHING");
        gfx.setBlendState("NOTHING");
        ASSERT_TRUE(gfx.createSamplerState(c.name, c.filter, D3D11_TEXTURE_ADDRESS_CLAMP)) << c.name;
        gfx.samplerStateToPixelShader(c.name);
        drawSprite("SIMPLE", "", "EDGE", 320, 240, 64, 16);
        const std::vector<std::uint8_t> pixels = targetPixels("DEFAULT");
        ASSERT_FALSE(pixels.empty());
        int greys = 0;
        for (int x = 290; x < 350; ++x) {
            const int red = at(pixels, x, 240)[0];
            greys += red > 20 && red < 235;
        }
        if (c.blends)
            EXPECT_GT(greys, 8) << c.name;
        else
            EXPECT_EQ(greys, 0) << c.name;
    }
}

} // namespace
} // namespace gl_test
