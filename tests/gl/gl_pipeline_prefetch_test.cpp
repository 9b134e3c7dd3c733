// A scene's pipelines, recorded while it plays and kept between runs, are
// drawn ahead the next time it is prefetched: when it then plays, the
// driver meets no pipeline it has not built, and the scene draws the same
// pixels as before.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "platform/src/gl_backend.h"
#include "tests/support/scratch_folder.h"

namespace gl_test {
namespace {

class GlPipelinePrefetch : public GlTest {
protected:
    void SetUp() override
    {
        // The backend reads where its list is kept when it starts.
        if (const char* chosen = std::getenv("ORVALE_GL_PIPELINES"))
            previous_ = chosen;
        setenv("ORVALE_GL_PIPELINES", list_.file("gl_pipelines.txt").c_str(), 1);
        GlTest::SetUp();
    }

    void TearDown() override
    {
        GlTest::TearDown();
        if (previous_)
            setenv("ORVALE_GL_PIPELINES", previous_->c_str(), 1);
        else
            unsetenv("ORVALE_GL_PIPELINES");
    }

    void prepare()
    {
        createSpritePipeline();
        addDiscTexture("DISC");
        addDiscTexture("TINT", true);
        std::vector<std::uint8_t> wide(24 * 10 * 4);
        for (std::size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<std::uint8_t>(i * 7);
        addTexture("WIDE", 24, 10, wide);
    }

    // A frame of the kinds of draw the game makes: runs of sprites merged
    // into one draw, over one texture and over two, single sprites under
    // other blends and shaders, a point sprite, and a pass into a target
    // that is then read.
    std::vector<std::uint8_t> drawScene()
    {
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.2f, 0.1f, 0.3f, 1.0f));
        gfx.clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
        gfx.setViews("THIRD");
        gfx.setDepthStencilState("NOTHING");
        gfx.setBlendState("ADD");
        drawSprite("SIMPLE", "", "WIDE", 320, 240, 300, 200);
        gfx.setViews("DEFAULT");
        gfx.setBlendState("ALPHA");
        for (int i = 0; i < 12; ++i) {
            gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.3 + 0.05 * i);
            drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "DISC", 100 + 31 * i, 120 + 9 * i, 48, 48, 17.0 * i);
        }
        for (int i = 0; i < 12; ++i)
            drawSprite("SIMPLE", "", i % 2 ? "DISC" : "TINT", 120 + 33 * i, 300 - 7 * i, 40, 40, 9.0 * i);
        gfx.prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.1f, 0.8f, 0.3f, 1.0f));
        drawSprite("SIMPLE_COLOR", "CB_PIXEL_COLOR", "WIDE", 500, 400, 96, 40);
        gfx.setBlendState("SUB");
        drawSprite("SIMPLE", "", "THIRD", 320, 240, 640, 480);
        D3DXMATRIX world;
        gfx.createWorldMatrix2D(&world, 200, 380, 1, 1, 1.0, 1.0, 0.0);
        gfx.prepareCBGeometryPointSprite2D("CB_GEOMETRY_POINT_SPRITE_2D", &world, 64, 64);
        gfx.setBlendState("ALPHA");
        gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.8);
        drawPointSprite("POINT_SPRITE_2D", "CB_GEOMETRY_POINT_SPRITE_2D", "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "TINT");
        gfx.setBlendState("NOTHING");
        return targetPixels("DEFAULT");
    }

    testing_support::ScratchFolder list_;
    std::optional<std::string> previous_;
};

TEST_F(GlPipelinePrefetch, AScenesPipelinesAreDrawnAheadWithTheProgramsItThenDrawsWith)
{
    prepare();
    gfx.recordPipelinesFor("SCENE");
    const std::uint64_t builtBefore = platform::d3d11::gl::pipelinesBuiltAtDraws();
    const std::vector<std::uint8_t> first = drawScene();
    gfx.presentBackBuffer();
    EXPECT_GT(platform::d3d11::gl::pipelinesBuiltAtDraws(), builtBefore) << "a first run builds at its draws";

    // The next run: the list is read back and the scene prefetched.
    ASSERT_TRUE(restartGraphics());
    platform::d3d11::gl::PipelineList list(list_.file("gl_pipelines.txt"));
    list.load();
    const std::size_t recipes = list.recipesOf("SCENE").size();
    EXPECT_GE(recipes, 6u) << "the scene's pipelines were to be kept";
    prepare();
    gfx.clearViews("DEFAULT", D3DXVECTOR4(0.5f, 0.25f, 0.75f, 1.0f));
    const std::vector<std::uint8_t> shown = targetPixels("DEFAULT");
    const std::uint64_t aheadBefore = platform::d3d11::gl::recipesMadeAhead();
    gfx.prefetchPipelines("SCENE");
    EXPECT_FALSE(gfx.prefetchedPipelinesReady());
    for (int frame = 0; frame < 600 && !gfx.prefetchedPipelinesReady(); ++frame)
        gfx.presentBackBuffer();
    EXPECT_TRUE(gfx.prefetchedPipelinesReady());
    EXPECT_EQ(platform::d3d11::gl::recipesMadeAhead() - aheadBefore, recipes);
    EXPECT_TRUE(targetPixels("DEFAULT") == shown) << "nothing was to be drawn where it shows";

    // The scene's draws find every program linked, twins included, and
    // draw the same pixels as before.
    gfx.recordPipelinesFor("SCENE");
    const std::uint64_t links = platform::d3d11::gl::programLinkCount();
    const std::uint64_t built = platform::d3d11::gl::pipelinesBuiltAtDraws();
    EXPECT_TRUE(drawScene() == first);
    EXPECT_EQ(platform::d3d11::gl::programLinkCount(), links) << "a program was linked at its first draw";
    EXPECT_EQ(platform::d3d11::gl::pipelinesBuiltAtDraws(), built) << "a pipeline was built at its first draw";

    // A scene never recorded has nothing to draw ahead.
    gfx.prefetchPipelines("ANOTHER");
    EXPECT_TRUE(gfx.prefetchedPipelinesReady());
    EXPECT_TRUE(messages().empty()) << messages().front();
}

// The elements of an input layout as a recipe keeps them: location,
// format, slot, byte offset, per instance, step rate.
TEST(GlBusyVertexArrays, AreReadOtherwiseUnlessTheyHoldALoneInputAtTheVertexStart)
{
    const struct {
        std::vector<std::uint32_t> elements;
        bool otherwise;
    } cases[] = {
        {{}, false},
        {{0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0}, false},
        {{0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, 0, 0}, true},
        {{0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0, 1, DXGI_FORMAT_R32G32_FLOAT, 0, 12, 0, 0}, true},
        {{0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0, 1, DXGI_FORMAT_R32G32_FLOAT, 1, 0, 0, 0}, true},
        {{0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 0, 1, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::d3d11::gl::busyArraysReadOtherwise(c.elements), c.otherwise)
            << ::testing::PrintToString(c.elements);
}

} // namespace
} // namespace gl_test
