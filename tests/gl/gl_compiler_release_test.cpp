// Once links have gone quiet for a second of frames, the driver's shader
// compiler lets go of what it keeps between compiles; programs linked before
// keep drawing, and shaders made and linked after compile as before.
#include <cstdint>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "platform/src/gl_backend.h"

namespace gl_test {
namespace {

using GlCompilerRelease = GlTest;

// A second of frames, as the backend waits for after the last link.
constexpr int QUIET_FRAMES = 60;

TEST_F(GlCompilerRelease, QuietLinksLetTheCompilerGoOnceAndLaterShadersDrawTheSame)
{
    createSpritePipeline();
    addDiscTexture("DISC");
    const auto drawFrame = [this](const std::string& pixelShader) {
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.2f, 0.1f, 0.3f, 1.0f));
        gfx.setViews("DEFAULT");
        gfx.setDepthStencilState("NOTHING");
        gfx.setBlendState("ALPHA");
        for (int i = 0; i < 12; ++i) {
            gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.3 + 0.05 * i);
            drawSprite(pixelShader, "CB_PIXEL_ALPHA", "DISC", 180 + 23 * i, 160 + 17 * i, 64, 48, 11.0 * i);
        }
        gfx.setBlendState("NOTHING");
        return targetPixels("DEFAULT");
    };
    const auto presentFrames = [this](int frames) {
        for (int i = 0; i < frames; ++i)
            gfx.presentBackBuffer();
    };

    const std::uint64_t releases = platform::d3d11::gl::compilerReleaseCount();
    const std::vector<std::uint8_t> first = drawFrame("SIMPLE_ALPHA");
    presentFrames(QUIET_FRAMES - 2);
    EXPECT_EQ(platform::d3d11::gl::compilerReleaseCount(), releases) << "let go before links were quiet a second";
    presentFrames(3);
    EXPECT_EQ(platform::d3d11::gl::compilerReleaseCount(), releases + 1);
    presentFrames(2 * QUIET_FRAMES);
    EXPECT_EQ(platform::d3d11::gl::compilerReleaseCount(), releases + 1) << "let go again without a link between";

    // The program linked before draws on.
    EXPECT_TRUE(drawFrame("SIMPLE_ALPHA") == first);

    // The same shader made again is a new shader: its program is compiled
    // and linked after the release, and draws the same pixels.
    ASSERT_TRUE(gfx.createPixelShader("GAMEDATA\\line_hlsl\\PixelShader\\common\\Simple_Alpha.hlsl",
                                      "SIMPLE_ALPHA_AGAIN_PS"));
    const std::uint64_t links = platform::d3d11::gl::programLinkCount();
    EXPECT_TRUE(drawFrame("SIMPLE_ALPHA_AGAIN") == first);
    EXPECT_GT(platform::d3d11::gl::programLinkCount(), links) << "the new shader was to be linked now";
    std::size_t drawn = 0;
    for (std::size_t i = 0; i + 3 < first.size(); i += 4)
        drawn += !near({first[i], first[i + 1], first[i + 2], first[i + 3]}, {51, 26, 77, 255});
    EXPECT_GT(drawn, 12u * 500u) << "the sprites were drawn";

    // The link starts another quiet second, after which the compiler goes again.
    presentFrames(QUIET_FRAMES + 1);
    EXPECT_EQ(platform::d3d11::gl::compilerReleaseCount(), releases + 2);
    EXPECT_TRUE(messages().empty()) << messages().front();
}

} // namespace
} // namespace gl_test
