// Depth buffers on the OpenGL backend get their storage when a draw first
// tests or writes them: until then a clear is remembered, and a draw
// without the tests neither needs nor changes them.
#include <platform/d3d11_backend.h>

#include "gl_fixture.h"
#include "platform/src/gl_backend.h"

namespace gl_test {
namespace {

const Rgba RED{255, 0, 0, 255};
const Rgba GREEN{0, 255, 0, 255};
const Rgba BLACK{0, 0, 0, 255};

class GlDepthStorage : public GlSpriteTest {
protected:
    void prepare() override
    {
        addFlatTexture("RED", RED);
        addFlatTexture("GREEN", GREEN);
    }

    ID3D11DepthStencilView* depthView(const std::string& name) { return gfx.depthStencilViews[name]; }

    bool stored(const std::string& name)
    {
        const auto* view = static_cast<platform::d3d11::DepthStencilView*>(depthView(name));
        return static_cast<const platform::d3d11::gl::GlTexture*>(view->texture->backend.get())->stored;
    }
};

TEST_F(GlDepthStorage, StoredOnTheFirstTestingDrawWithTheClearGivenBefore)
{
    // The named views' depth buffers (depth only) and the default one
    // (depth and stencil).
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("SECOND");
    gfx.setDepthStencilState("NOTHING");
    drawSprite("SIMPLE", "", "RED", 320, 240, 100, 100);
    EXPECT_FALSE(stored("SECOND"));
    EXPECT_FALSE(stored("DEFAULT"));

    // Cleared again, to 0, before it has storage: the later clear holds,
    // and a LESS test passes nothing.
    gfx.deviceContext->ClearDepthStencilView(depthView("SECOND"), D3D11_CLEAR_DEPTH, 0.0f, 0);
    gfx.setDepthStencilState("DEPTH_ONLY");
    drawSprite("SIMPLE", "", "GREEN", 320, 240, 100, 100);
    EXPECT_TRUE(stored("SECOND"));
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 320, 240), RED));

    // Another view's buffer, cleared to 1 before its storage: the first
    // sprite at a depth wins.
    gfx.clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("THIRD");
    EXPECT_FALSE(stored("THIRD"));
    drawSprite("SIMPLE", "", "GREEN", 200, 240, 100, 100);
    drawSprite("SIMPLE", "", "RED", 200, 240, 100, 100);
    EXPECT_TRUE(stored("THIRD"));
    auto pixels = targetPixels("THIRD");
    EXPECT_TRUE(near(at(pixels, 200, 240), GREEN));
    EXPECT_TRUE(near(at(pixels, 400, 240), BLACK));

    // A stencil mark in a default depth buffer cleared before its storage.
    gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("DEF_SEC");
    gfx.setDepthStencilState("NOTHING");
    drawSprite("SIMPLE", "", "RED", 320, 240, 300, 300);
    EXPECT_FALSE(stored("DEFAULT"));
    gfx.setDepthStencilState("STENCIL_WRITE");
    drawSprite("SIMPLE", "", "RED", 320, 240, 100, 100);
    EXPECT_TRUE(stored("DEFAULT"));
    gfx.setDepthStencilState("STENCIL_ONLY_INV");
    drawSprite("SIMPLE", "", "GREEN", 320, 240, 300, 300);
    pixels = targetPixels("SECOND");
    EXPECT_TRUE(near(at(pixels, 320, 240), GREEN));
    EXPECT_TRUE(near(at(pixels, 200, 240), RED));
    gfx.setDepthStencilState("NOTHING");
}

} // namespace
} // namespace gl_test
