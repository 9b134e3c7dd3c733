// The backend remembers the framebuffer of the draw before. A driver that
// gives a freed texture's name to the next texture made must not make a
// draw to the new target go through the framebuffer of the old one: each
// target made in turn, under one name, gets its own sprite.
#include <cstdlib>

#include <platform/d3d11_backend.h>

#include "gl_fixture.h"
#include "platform/src/gl_backend.h"
#include "tests/platform/d3d11_fixture.h"

namespace gl_test {
namespace {

class GlFramebufferNames : public GlSpriteTest {
protected:
    // The driver reads this when it is first set up in the process: the
    // test runs as meant in a process of its own, as CTest runs it.
    void SetUp() override
    {
        // Mesa then hands out the lowest free name, as some drivers do.
        setenv("force_gl_names_reuse", "true", 1);
        GlSpriteTest::SetUp();
        unsetenv("force_gl_names_reuse");
    }

    void prepare() override
    {
        addFlatTexture("WHITE", {255, 255, 255, 255});
        addFlatTexture("GREEN", {0, 255, 0, 255});
    }

    struct Target {
        ID3D11Texture2D* texture = nullptr;
        ID3D11RenderTargetView* view = nullptr;
        GLuint name = 0;
    };

    Target makeTarget()
    {
        const D3D11_TEXTURE2D_DESC desc = d3dtest::textureDesc(
            64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
        Target target;
        EXPECT_TRUE(SUCCEEDED(gfx.device->CreateTexture2D(&desc, nullptr, &target.texture)));
        if (!target.texture)
            return target;
        EXPECT_TRUE(SUCCEEDED(gfx.device->CreateRenderTargetView(target.texture, nullptr, &target.view)));
        const auto* data = static_cast<const platform::d3d11::gl::GlTexture*>(
            platform::d3d11::asTexture2D(target.texture)->backend.get());
        target.name = data ? data->name : 0;
        return target;
    }

    static void release(Target& target)
    {
        if (target.view)
            target.view->Release();
        if (target.texture)
            target.texture->Release();
        target = {};
    }

    // Clears the target to black and draws a sprite of `texture` over it,
    // first drawing to the back buffer or not (then the target's
    // framebuffer is the one looked up just before, to read the last).
    void drawTo(const Target& target, const std::string& texture, bool backBufferFirst)
    {
        gfx.setDepthStencilState("NOTHING");
        gfx.setBlendState("NOTHING");
        if (backBufferFirst) {
            gfx.setViews("DEFAULT");
            drawSprite("SIMPLE", "", "GREEN", 600, 400, 16, 16);
        }
        const float black[4] = {0, 0, 0, 1};
        gfx.deviceContext->ClearRenderTargetView(target.view, black);
        ID3D11RenderTargetView* views[1] = {target.view};
        gfx.deviceContext->OMSetRenderTargets(1, views, nullptr);
        drawSprite("SIMPLE", "", texture, 16, 16, 16, 16);
        gfx.deviceContext->OMSetRenderTargets(0, nullptr, nullptr);
    }
};

TEST_F(GlFramebufferNames, TargetMadeUnderAFreedNameGetsItsOwnDraws)
{
    for (const bool backBufferFirst : {false, true}) {
        Target first = makeTarget();
        ASSERT_TRUE(first.view);
        drawTo(first, "WHITE", backBufferFirst);
        std::vector<std::uint8_t> pixels = pixelsOf(first.texture);
        EXPECT_TRUE(near(at(pixels, 16, 16), {255, 255, 255, 255}));
        const GLuint freed = first.name;
        release(first);

        // The next target takes the freed name, and the framebuffer made for
        // the old one is gone with it.
        Target second = makeTarget();
        ASSERT_TRUE(second.view);
        if (second.name != freed) {
            release(second);
            GTEST_SKIP() << "the driver was set up without reusing names (by a test before this one in this "
                            "process): run this test alone";
        }
        drawTo(second, "GREEN", backBufferFirst);
        pixels = pixelsOf(second.texture);
        EXPECT_TRUE(near(at(pixels, 16, 16), {0, 255, 0, 255})) << "back buffer first: " << backBufferFirst;
        EXPECT_TRUE(near(at(pixels, 60, 4), {0, 0, 0, 255})) << "back buffer first: " << backBufferFirst;
        release(second);
    }
    EXPECT_TRUE(messages().empty()) << messages().front();
}

} // namespace
} // namespace gl_test
