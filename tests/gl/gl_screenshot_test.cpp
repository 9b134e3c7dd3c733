// Saving a rendered target as JPEG, decoding it again, and presenting the
// back buffer to the window.
#include "gl_fixture.h"

#include <fstream>

namespace gl_test {
namespace {

class GlScreenshot : public GlSpriteTest {};

TEST_F(GlScreenshot, SavedTargetDecodesToWhatWasDrawnTopRowFirst)
{
    addFlatTexture("RED", {255, 0, 0, 255});
    addFlatTexture("BLUE", {0, 0, 255, 255});
    gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("DEF_SEC");
    gfx.setDepthStencilState("NOTHING");
    // Red over the top half, blue over the bottom left quarter.
    drawSprite("SIMPLE", "", "RED", 320, 120, 640, 240);
    drawSprite("SIMPLE", "", "BLUE", 160, 360, 320, 240);
    gfx.saveTextureAsFile("SECOND", "shot.jpg");

    std::ifstream file("shot.jpg", std::ios::binary);
    ASSERT_TRUE(file.good());
    unsigned char magic[3] = {};
    file.read(reinterpret_cast<char*>(magic), 3);
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);
    EXPECT_EQ(magic[2], 0xFF);

    ASSERT_TRUE(gfx.createTexture("SHOT", "shot.jpg"));
    ID3D11Resource* resource = nullptr;
    gfx.textures["SHOT"]->GetResource(&resource);
    const auto pixels = pixelsOf(resource);
    resource->Release();
    EXPECT_TRUE(near(at(pixels, 320, 60), {255, 0, 0, 255}, 12));
    EXPECT_TRUE(near(at(pixels, 100, 400), {0, 0, 255, 255}, 12));
    EXPECT_TRUE(near(at(pixels, 500, 400), {0, 0, 0, 255}, 12));

    // Presenting shows the back buffer and leaves it readable.
    gfx.presentBackBuffer();
    gfx.presentBackBuffer();
    EXPECT_TRUE(near(at(targetPixels("DEFAULT"), 320, 60), {255, 0, 0, 255}));
}

} // namespace
} // namespace gl_test
