// Sprites through the common shaders on the OpenGL backend: placement and
// orientation, named targets and view pairs, blend, depth and stencil
// states, read back from the targets.
#include "gl_fixture.h"

namespace gl_test {
namespace {

const Rgba RED{255, 0, 0, 255};
const Rgba GREEN{0, 255, 0, 255};
const Rgba BLUE{0, 0, 255, 255};
const Rgba WHITE{255, 255, 255, 255};

class GlSprites : public GlSpriteTest {
protected:
    void prepare() override
    {
        // 2 x 2 texels: red, green on the top row; blue, white below.
        addTexture("QUAD", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    }
};

TEST_F(GlSprites, QuadLandsWhereTheWorldMatrixPutsItTopRowUp)
{
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("SECOND");
    gfx.setDepthStencilState("NOTHING");
    // The 2 x 2 quad stretched to 200 x 100, centred at (300, 200): it spans
    // x 200..400 and y 150..250.
    drawSprite("SIMPLE", "", "QUAD", 300, 200, 200, 100);
    const auto pixels = targetPixels("SECOND");
    EXPECT_TRUE(near(at(pixels, 210, 160), RED));
    EXPECT_TRUE(near(at(pixels, 390, 160), GREEN));
    EXPECT_TRUE(near(at(pixels, 210, 240), BLUE));
    EXPECT_TRUE(near(at(pixels, 390, 240), WHITE));
    // Edges: pixel centres inside the quad are covered, those outside not.
    EXPECT_TRUE(near(at(pixels, 200, 150), RED));
    EXPECT_TRUE(near(at(pixels, 199, 150), {0, 0, 0, 255}));
    EXPECT_TRUE(near(at(pixels, 399, 249), WHITE));
    EXPECT_TRUE(near(at(pixels, 400, 249), {0, 0, 0, 255}));
    EXPECT_TRUE(near(at(pixels, 300, 250), {0, 0, 0, 255}));
    // The back buffer was not drawn to.
    EXPECT_TRUE(near(at(targetPixels("DEFAULT"), 300, 200), {0, 0, 0, 0}));
}

TEST_F(GlSprites, RotationTurnsTheQuadAboutItsCentre)
{
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("SECOND");
    gfx.setDepthStencilState("NOTHING");
    // A quarter turn about z maps (x, y) to (-y, x): with y down the screen
    // the red top-left quarter goes to the top right, the blue bottom-left
    // one to the top left.
    drawSprite("SIMPLE", "", "QUAD", 320, 240, 100, 100, 90.0);
    const auto pixels = targetPixels("SECOND");
    EXPECT_TRUE(near(at(pixels, 345, 215), RED));
    EXPECT_TRUE(near(at(pixels, 295, 215), BLUE));
    EXPECT_TRUE(near(at(pixels, 295, 265), WHITE));
    EXPECT_TRUE(near(at(pixels, 345, 265), GREEN));
}

TEST_F(GlSprites, ViewPairGetsTheSameColourInBothTargets)
{
    gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f));
    gfx.setViews("DEF_SEC");
    gfx.setDepthStencilState("NOTHING");
    addFlatTexture("RED", RED);
    drawSprite("SIMPLE", "", "RED", 100, 100, 40, 40);
    EXPECT_TRUE(near(at(targetPixels("DEFAULT"), 100, 100), RED));
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 100, 100), RED));

    // The single-target copy writes the first target and leaves the second.
    addFlatTexture("GREEN", GREEN);
    drawSprite("SIMPLE_SINGLE", "", "GREEN", 300, 300, 40, 40);
    EXPECT_TRUE(near(at(targetPixels("DEFAULT"), 300, 300), GREEN));
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 300, 300), BLUE));

    // A named target drawn into and then read as a texture.
    gfx.clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    gfx.setViews("THIRD");
    drawSprite("SIMPLE", "", "SECOND", 320, 240, 640, 480);
    const auto third = targetPixels("THIRD");
    EXPECT_TRUE(near(at(third, 100, 100), RED));
    EXPECT_TRUE(near(at(third, 300, 300), BLUE));
    EXPECT_TRUE(near(at(third, 5, 470), BLUE));
}

TEST_F(GlSprites, EveryBuiltInBlendState)
{
    const Rgba dst{200, 100, 50, 255};
    const Rgba src{100, 200, 150, 128};
    const float a = 128.0f / 255.0f;
    auto mix = [](float s, float d) { return static_cast<int>(std::lround(std::clamp(s + d, 0.0f, 255.0f))); };
    const struct {
        const char* name;
        Rgba expected;
    } cases[] = {
        {"NOTHING", src},
        {"ALPHA", {mix(100 * a, 200 * (1 - a)), mix(200 * a, 100 * (1 - a)), mix(150 * a, 50 * (1 - a)), 128}},
        {"ADD", {mix(100 * a, 200), mix(200 * a, 100), mix(150 * a, 50), 128}},
        {"SUB", {mix(-100 * a, 200), mix(-200 * a, 100), mix(-150 * a, 50), 128}},
        {"MUL", {mix(0, 200 * 100 / 255.0f), mix(0, 100 * 200 / 255.0f), mix(0, 50 * 150 / 255.0f), 128}},
        {"BURN", {mix(0, 200 * 200 / 255.0f), mix(0, 100 * 100 / 255.0f), mix(0, 50 * 50 / 255.0f), 128}},
        {"INV", {mix(100 * (55 / 255.0f), 0), mix(200 * (155 / 255.0f), 0), mix(150 * (205 / 255.0f), 0), 128}},
        {"SCREEN", {mix(100 * (55 / 255.0f), 200), mix(200 * (155 / 255.0f), 100), mix(150 * (205 / 255.0f), 50), 128}},
    };
    addFlatTexture("SRC", src);
    gfx.setDepthStencilState("NOTHING");
    for (const auto& c : cases) {
        gfx.clearViews("DEFAULT", colour(dst));
        gfx.clearViews("SECOND", colour(dst));
        gfx.setViews("DEF_SEC");
        gfx.setBlendState(c.name);
        drawSprite("SIMPLE", "", "SRC", 320, 240, 64, 64);
        EXPECT_TRUE(near(at(targetPixels("DEFAULT"), 320, 240), c.expected)) << c.name;
        EXPECT_TRUE(near(at(targetPixels("SECOND"), 320, 240), c.expected)) << c.name << " (second target)";
    }
    gfx.setBlendState("NOTHING");
}

TEST_F(GlSprites, PixelConstantsFadeAndTint)
{
    addFlatTexture("WHITE", WHITE);
    gfx.setDepthStencilState("NOTHING");
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("SECOND");
    gfx.setBlendState("ALPHA");
    gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.5);
    drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "WHITE", 100, 100, 20, 20);
    // A flat silhouette: colour mixed over the texture by its alpha.
    gfx.prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f));
    drawSprite("SIMPLE_COLOR", "CB_PIXEL_COLOR", "WHITE", 200, 100, 20, 20);
    gfx.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.5f), 1.0);
    drawSprite("SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA", "WHITE", 300, 100, 20, 20);
    gfx.setBlendState("NOTHING");
    const auto pixels = targetPixels("SECOND");
    EXPECT_TRUE(near(at(pixels, 100, 100), {128, 128, 128, 128}));
    EXPECT_TRUE(near(at(pixels, 200, 100), BLUE));
    EXPECT_TRUE(near(at(pixels, 300, 100), {128, 128, 128, 255}));
}

TEST_F(GlSprites, StencilMarksAndMasksOnlyWithTheDefaultDepthView)
{
    addFlatTexture("RED", RED);
    addFlatTexture("GREEN", GREEN);
    gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("DEF_SEC");
    // Mark a square in the stencil (and draw it red).
    gfx.setDepthStencilState("STENCIL_WRITE");
    drawSprite("SIMPLE", "", "RED", 320, 240, 100, 100);
    // Green only where marked, then where not marked.
    gfx.setDepthStencilState("STENCIL_ONLY_INV");
    drawSprite("SIMPLE", "", "GREEN", 320, 240, 300, 300);
    auto pixels = targetPixels("SECOND");
    EXPECT_TRUE(near(at(pixels, 320, 240), GREEN));
    EXPECT_TRUE(near(at(pixels, 200, 240), {0, 0, 0, 255}));

    gfx.setDepthStencilState("STENCIL_ONLY");
    addFlatTexture("BLUE", BLUE);
    drawSprite("SIMPLE", "", "BLUE", 320, 240, 300, 300);
    pixels = targetPixels("DEFAULT");
    EXPECT_TRUE(near(at(pixels, 320, 240), GREEN));
    EXPECT_TRUE(near(at(pixels, 200, 240), BLUE));
    EXPECT_TRUE(near(at(pixels, 100, 240), {0, 0, 0, 255}));

    // A named view's depth buffer has no stencil: the mask lets everything
    // through.
    gfx.clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("THIRD");
    gfx.setDepthStencilState("STENCIL_ONLY_INV");
    drawSprite("SIMPLE", "", "GREEN", 320, 240, 300, 300);
    EXPECT_TRUE(near(at(targetPixels("THIRD"), 200, 240), GREEN));

    // A clear empties the stencil again.
    gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("DEF_SEC");
    gfx.setDepthStencilState("STENCIL_ONLY_INV");
    drawSprite("SIMPLE", "", "GREEN", 320, 240, 300, 300);
    EXPECT_TRUE(near(at(targetPixels("DEFAULT"), 320, 240), {0, 0, 0, 255}));
    gfx.setDepthStencilState("NOTHING");
}

TEST_F(GlSprites, DepthTestKeepsTheFirstSpriteAtTheSameDepth)
{
    addFlatTexture("RED", RED);
    addFlatTexture("GREEN", GREEN);
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("SECOND");
    gfx.setDepthStencilState("DEPTH_ONLY");
    drawSprite("SIMPLE", "", "RED", 320, 240, 100, 100);
    drawSprite("SIMPLE", "", "GREEN", 320, 240, 100, 100);
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 320, 240), RED));
    gfx.setDepthStencilState("NOTHING");
    drawSprite("SIMPLE", "", "GREEN", 320, 240, 100, 100);
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 320, 240), GREEN));
}

TEST_F(GlSprites, SpriteQuadsFaceAwayFromTheViewer)
{
    // The strip's corners run counter-clockwise on the screen, which
    // Direct3D counts as the back: culling the back hides every sprite,
    // which is why the game keeps culling off.
    addFlatTexture("RED", RED);
    gfx.setDepthStencilState("NOTHING");
    const struct {
        const char* state;
        bool drawn;
    } cases[] = {{"SOLID_CULL_NONE", true}, {"SOLID_CULL_FRONT", true}, {"SOLID_CULL_BACK", false}};
    for (const auto& c : cases) {
        gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        gfx.setViews("SECOND");
        gfx.setRasterizerState(c.state);
        drawSprite("SIMPLE", "", "RED", 320, 240, 100, 100);
        EXPECT_EQ(near(at(targetPixels("SECOND"), 320, 240), RED), c.drawn) << c.state;
    }
    gfx.setRasterizerState("SOLID_CULL_NONE");
}

TEST_F(GlSprites, ScissoredDrawsReachOnlyTheRectangleAndClearsStayWhole)
{
    addFlatTexture("RED", RED);
    addFlatTexture("GREEN", GREEN);
    gfx.setDepthStencilState("NOTHING");
    gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("DEF_SEC");
    gfx.setScissorRect(100, 50, 300, 200);
    // Without a "_SCISSOR" state the rectangle limits nothing.
    drawSprite("SIMPLE", "", "GREEN", 320, 240, 640, 480);
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 20, 20), GREEN));
    gfx.setRasterizerState("SOLID_CULL_NONE_SCISSOR");
    drawSprite("SIMPLE", "", "RED", 320, 240, 640, 480);
    for (const char* view : {"DEFAULT", "SECOND"}) {
        SCOPED_TRACE(view);
        const auto pixels = targetPixels(view);
        EXPECT_TRUE(near(at(pixels, 100, 50), RED));
        EXPECT_TRUE(near(at(pixels, 299, 199), RED));
        EXPECT_TRUE(near(at(pixels, 99, 50), GREEN));
        EXPECT_TRUE(near(at(pixels, 300, 199), GREEN));
        EXPECT_TRUE(near(at(pixels, 100, 49), GREEN));
        EXPECT_TRUE(near(at(pixels, 100, 200), GREEN));
    }
    // A clear covers the whole target, scissor or not; the next draw is
    // limited again.
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 20, 20), BLUE));
    gfx.setViews("SECOND");
    drawSprite("SIMPLE", "", "RED", 320, 240, 640, 480);
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 20, 20), BLUE));
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 150, 100), RED));
    gfx.setRasterizerState("SOLID_CULL_NONE");
}

} // namespace
} // namespace gl_test
