// A clear is done when the target is next used: by the next draw to it, as
// a clear of its framebuffer, or at once when anything else reads or
// writes it. Whichever does it, the pixels must be those of a clear done
// at once, and a depth buffer must be cleared by the time a draw tests it.
#include <functional>

#include "gl_fixture.h"

namespace gl_test {
namespace {

class GlHeldClear : public GlSpriteTest {
protected:
    void prepare() override
    {
        addDiscTexture("DISC");
        addFlatTexture("GREEN", {0, 255, 0, 255});
        gfx.setBlendState("NOTHING");
        gfx.setDepthStencilState("NOTHING");
    }

    D3DXVECTOR4 colour_{};
};

// The clear colour as a target read right after its clear holds it, and as
// each other use of the target finds it (in the target itself, or in the
// third target it went to), at a corner no sprite covers.
TEST_F(GlHeldClear, EveryUseAfterAClearFindsTheColourOfAClearDoneAtOnce)
{
    const struct {
        const char* what;
        std::function<std::vector<std::uint8_t>()> use;
    } uses[] = {
        {"a draw to it",
         [this] {
             gfx.setViews("SECOND");
             drawSprite("SIMPLE", "", "DISC", 320, 240, 32, 32);
             return targetPixels("SECOND");
         }},
        {"a draw to it paired with a target cleared alike",
         [this] {
             gfx.clearViews("DEFAULT", colour_);
             gfx.setViews("DEF_SEC");
             drawSprite("SIMPLE", "", "DISC", 320, 240, 32, 32);
             return targetPixels("SECOND");
         }},
        {"a draw reading it",
         [this] {
             gfx.setViews("THIRD");
             drawSprite("SIMPLE", "", "SECOND", 320, 240, 640, 480);
             return targetPixels("THIRD");
         }},
        {"a copy of it",
         [this] {
             ID3D11Resource* from = nullptr;
             ID3D11Resource* to = nullptr;
             gfx.renderTargetViews["SECOND"]->GetResource(&from);
             gfx.renderTargetViews["THIRD"]->GetResource(&to);
             gfx.deviceContext->CopyResource(to, from);
             to->Release();
             from->Release();
             return targetPixels("THIRD");
         }},
    };
    const D3DXVECTOR4 colours[] = {{0.1f, 0.2f, 0.3f, 1.0f}, {0.5f, 0.25f, 0.75f, 0.5f}, {0.998f, 0.002f, 0.6f, 0.3f}};
    for (const D3DXVECTOR4& colour : colours) {
        colour_ = colour;
        gfx.clearViews("SECOND", colour);
        const Rgba cleared = at(targetPixels("SECOND"), 2, 2);
        for (const auto& u : uses) {
            gfx.clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
            // Cleared twice: only the second colour counts.
            gfx.clearViews("SECOND", D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f));
            gfx.clearViews("SECOND", colour);
            const std::vector<std::uint8_t> pixels = u.use();
            EXPECT_EQ(at(pixels, 2, 2), cleared) << u.what << " after a clear to " << colour.x;
            EXPECT_EQ(at(pixels, WIDTH - 3, HEIGHT - 3), cleared) << u.what << " after a clear to " << colour.x;
        }
    }
}

// Depth written, the views cleared, a draw that tests nothing, then one
// that tests depth where the first wrote: it passes only against the
// cleared depth. Every pixel as when each step is read back at once.
TEST_F(GlHeldClear, DepthBufferIsClearedBeforeADrawTestsIt)
{
    const auto frame = [this](bool readEachStep) {
        const auto step = [&] {
            if (readEachStep)
                targetPixels("DEFAULT");
        };
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        gfx.setViews("DEFAULT");
        gfx.setDepthStencilState("DEPTH_ONLY");
        drawSprite("SIMPLE", "", "DISC", 320, 240, 64, 64);
        step();
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        step();
        gfx.setDepthStencilState("NOTHING");
        drawSprite("SIMPLE", "", "DISC", 100, 100, 64, 64);
        step();
        gfx.setDepthStencilState("DEPTH_ONLY");
        drawSprite("SIMPLE", "", "GREEN", 320, 240, 64, 64);
        gfx.setDepthStencilState("NOTHING");
        return targetPixels("DEFAULT");
    };
    const std::vector<std::uint8_t> apart = frame(true);
    const std::vector<std::uint8_t> held = frame(false);
    EXPECT_EQ(at(held, 320, 240), (Rgba{0, 255, 0, 255}));
    EXPECT_NE(at(held, 100, 100), (Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(held == apart);
}

} // namespace
} // namespace gl_test
