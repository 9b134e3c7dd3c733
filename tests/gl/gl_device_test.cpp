// The OpenGL device's life at its edges: no window to draw in, and a
// window that goes away before the graphics object does.
#include "gl_fixture.h"

namespace gl_test {
namespace {

TEST(GlDevice, WithoutAWindowTheDeviceIsNotMadeAndSaysSo)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::setBackendOverride(platform::Family::Video, "gl");
    platform::clearRecordedMessageBoxes();
    {
        Kestrix::Direct3D11Wrapper gfx;
        EXPECT_FALSE(gfx.init(640, 480, 60, nullptr, false, "5_0"));
        EXPECT_EQ(gfx.device, nullptr);
    }
    ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::recordedMessageBoxes()[0].text,
              "Direct3D11デバイスおよび、\nスワップチェーンの生成に失敗しました。");
    platform::setBackendOverride(platform::Family::Video, "");
}

class GlWindowGone : public GlTest {};

TEST_F(GlWindowGone, DrawsPresentsAndReleaseAfterTheWindowIsDestroyedDoNothing)
{
    createSpritePipeline();
    addFlatTexture("RED", {255, 0, 0, 255});
    gfx.setViews("DEF_SEC");
    drawSprite("SIMPLE", "", "RED", 320, 240, 64, 64);
    destroyWindow();
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    drawSprite("SIMPLE", "", "RED", 100, 100, 64, 64);
    gfx.presentBackBuffer();
    gfx.deleteTexture("RED");
    EXPECT_EQ(gfx.textures.count("RED"), 0u);
    EXPECT_TRUE(messages().empty()) << messages().front();
    // Release (in TearDown) lets every object go without a context.
}

} // namespace
} // namespace gl_test
