// Stage 3's mist shader on the OpenGL backend, read back: a laser added onto
// the mist at its thickest keeps its colour, and the mist still veils the
// dark ground under it.
#include "gl_fixture.h"

namespace gl_test {
namespace {

// The stage's ground under the mist, as dark as its model's texture.
const Rgba GROUND{12, 28, 40, 255};

class GlStageMist : public GlSpriteTest {
protected:
    void prepare() override
    {
        ASSERT_TRUE(gfx.createPixelShader("GAMEDATA\\line_hlsl\\PixelShader\\stageback\\DummyFog2.hlsl",
                                          "DUMMY_FOG2_PS"));
        addFlatTexture("GROUND", GROUND);
    }

    // The whole screen under the mist as the stage starts it: white, at
    // 0.675 strength, gathered into full wisps.
    void drawMist()
    {
        gfx.setDepthStencilState("NOTHING");
        gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        gfx.setViews("SECOND");
        gfx.setBlendState("NOTHING");
        gfx.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(1.0f, 1.0f, 1.0f, 0.675f), 1.0);
        drawSprite("DUMMY_FOG2", "CB_PIXEL_COLOR_ALPHA", "GROUND", 320, 240, 640, 480);
    }
};

TEST_F(GlStageMist, ALaserAddedOntoTheMistKeepsItsColour)
{
    drawMist();
    const auto veiled = targetPixels("SECOND");
    for (int y = 20; y < 480; y += 40) {
        const Rgba mist = at(veiled, 320, y);
        EXPECT_GE(mist[2], GROUND[2] + 16) << "the mist does not veil the ground at y " << y;
    }

    const struct {
        const char* name;
        Rgba colour;
    } lasers[] = {
        {"RED", {255, 0, 0, 255}}, {"GREEN", {0, 255, 0, 255}}, {"BLUE", {0, 0, 255, 255}},
        {"YELLOW", {255, 255, 0, 255}},
    };
    for (const auto& laser : lasers) {
        SCOPED_TRACE(laser.name);
        drawMist();
        addFlatTexture(laser.name, laser.colour);
        gfx.setBlendState("ADD");
        drawSprite("SIMPLE", "", laser.name, 320, 240, 64, 480);
        gfx.setBlendState("NOTHING");
        const auto pixels = targetPixels("SECOND");
        for (int y = 20; y < 480; y += 40) {
            const Rgba shown = at(pixels, 320, y);
            // Every channel the laser carries stands well above every one
            // it does not.
            for (std::size_t lit = 0; lit < 3; ++lit)
                for (std::size_t dark = 0; dark < 3; ++dark) {
                    if (laser.colour[lit] > 0 && laser.colour[dark] == 0) {
                        EXPECT_GE(shown[lit] - shown[dark], 96)
                            << "at y " << y << ": (" << shown[0] << ", " << shown[1] << ", " << shown[2] << ")";
                    }
                }
        }
    }
}

} // namespace
} // namespace gl_test
