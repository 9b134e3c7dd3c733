// A view pair cleared alike and drawn to with one colour for both targets
// holds the same pixels twice: the backend draws to the first alone until
// something else reads or writes either. Every pixel of both targets (and
// of a third that reads the second) must be those of the pair drawn apart.
#include <fstream>
#include <functional>

#include <platform/d3d11_backend.h>

#include "gl_fixture.h"
#include "platform/src/gl_backend.h"

namespace gl_test {
namespace {

const Rgba CLEARED{26, 51, 76, 255}; // (0.1, 0.2, 0.3, 1)

class GlSharedTargets : public GlSpriteTest {
protected:
    void prepare() override
    {
        addDiscTexture("DISC");
        gfx.clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    }

    void pairSprites(int first, int count)
    {
        gfx.setViews("DEF_SEC");
        gfx.setDepthStencilState("NOTHING");
        for (int i = first; i < first + count; ++i) {
            gfx.setBlendState(i % 4 == 3 ? "ADD" : "ALPHA");
            gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.35 + 0.04 * i);
            drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "DISC", 290 + 8 * (i % 5), 210 + 6 * (i / 5), 64, 64,
                       19.0 * i);
            if (apart_)
                targetPixels("SECOND");
        }
    }

    // Both targets cleared alike, sprites through the pair, `event`, more
    // sprites: the pixels of the three targets, and the draws that went to
    // the first target alone.
    std::pair<std::vector<std::uint8_t>, std::uint64_t> scene(const std::function<void()>& event, bool apart)
    {
        apart_ = apart;
        const std::uint64_t before = platform::d3d11::gl::sharedTargetDrawCount();
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
        gfx.clearViews("SECOND", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
        pairSprites(0, 6);
        event();
        pairSprites(6, 6);
        gfx.setBlendState("NOTHING");
        const std::uint64_t shared = platform::d3d11::gl::sharedTargetDrawCount() - before;
        std::vector<std::uint8_t> pixels = targetPixels("DEFAULT");
        for (const char* view : {"SECOND", "THIRD"}) {
            const std::vector<std::uint8_t> more = targetPixels(view);
            pixels.insert(pixels.end(), more.begin(), more.end());
        }
        return {pixels, shared};
    }

    bool apart_ = false;
};

TEST_F(GlSharedTargets, PairDrawnAsOneGivesThePixelsOfThePairDrawnApart)
{
    const struct {
        const char* what;
        std::function<void()> event;
    } events[] = {
        {"nothing", [] {}},
        {"a draw to the first alone",
         [this] {
             gfx.setViews("DEFAULT");
             gfx.setBlendState("ALPHA");
             drawSprite("SIMPLE", "", "DISC", 300, 220, 48, 48, 5.0);
         }},
        {"the second read as a texture",
         [this] {
             gfx.setViews("THIRD");
             gfx.setBlendState("NOTHING");
             drawSprite("SIMPLE", "", "SECOND", 320, 240, 640, 480);
         }},
        {"the second copied",
         [this] {
             ID3D11Resource* second = nullptr;
             ID3D11Resource* third = nullptr;
             gfx.renderTargetViews["SECOND"]->GetResource(&second);
             gfx.renderTargetViews["THIRD"]->GetResource(&third);
             gfx.deviceContext->CopyResource(third, second);
             third->Release();
             second->Release();
         }},
        {"the first cleared", [this] { gfx.clearViews("DEFAULT", D3DXVECTOR4(0.5f, 0.1f, 0.1f, 1.0f)); }},
        {"the second cleared", [this] { gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.4f, 0.1f, 1.0f)); }},
        {"a shader writing the first target only",
         [this] {
             gfx.setBlendState("ALPHA");
             drawSprite("SIMPLE_SINGLE", "", "DISC", 310, 230, 48, 48, 30.0);
         }},
    };
    for (const auto& e : events) {
        const auto [apart, apartShared] = scene(e.event, true);
        const auto [together, shared] = scene(e.event, false);
        ASSERT_EQ(together.size(), apart.size()) << e.what;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < apart.size(); ++i)
            differing += together[i] != apart[i];
        EXPECT_EQ(differing, 0u) << e.what;
        // The first six sprites went to the first target alone (all twelve
        // when nothing came between); drawn apart, only the first did.
        EXPECT_EQ(shared, std::string(e.what) == "nothing" ? 12u : 6u) << e.what;
        EXPECT_EQ(apartShared, 1u) << e.what;
        // The sprites landed in both targets (the second's rows follow the
        // first's).
        EXPECT_NE(at(together, 300, 220), CLEARED) << e.what;
        EXPECT_NE(at(together, 300, HEIGHT + 220), CLEARED) << e.what;
    }
}

// Targets cleared to different colours, or drawn to with a colour for the
// first only, keep their own pixels and are never drawn as one.
TEST_F(GlSharedTargets, PairsThatDifferAreDrawnApart)
{
    const std::uint64_t before = platform::d3d11::gl::sharedTargetDrawCount();
    gfx.clearViews("DEFAULT", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
    gfx.clearViews("SECOND", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 0.0f));
    pairSprites(0, 3);
    gfx.clearViews("SECOND", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
    gfx.setBlendState("ALPHA");
    drawSprite("SIMPLE_SINGLE", "", "DISC", 300, 220, 48, 48, 5.0);
    EXPECT_EQ(platform::d3d11::gl::sharedTargetDrawCount(), before);
    const std::vector<std::uint8_t> first = targetPixels("DEFAULT");
    const std::vector<std::uint8_t> second = targetPixels("SECOND");
    EXPECT_NE(at(first, 300, 220), at(second, 300, 220));
    EXPECT_EQ(at(second, 300, 220), CLEARED);
}

// Pixel shaders whose two outputs differ, however slightly, keep the pair
// drawn apart.
TEST_F(GlSharedTargets, OnlyShadersWritingOneColourToBothShareThePair)
{
    const struct {
        const char* name;
        const char* body;
        bool shared;
    } shaders[] = {
        {"ONE_COLOUR", "output.target0 = colour;\n    output.target1 = colour;", true},
        {"COPIED_COLOUR", "output.target0 = colour * 0.5f;\n    output.target1 = output.target0;", true},
        {"HALF_SECOND", "output.target0 = colour;\n    output.target1 = colour * 0.5f;", false},
        {"CHANGED_AFTER", "output.target0 = colour;\n    output.target1 = output.target0;\n    output.target0.r = 1.0f;",
         false},
    };
    for (const auto& shader : shaders) {
        std::ofstream(std::string(shader.name) + ".hlsl")
            << "Texture2D t : register(t0);\nSamplerState s : register(s0);\n"
               "struct PS_INPUT { float4 position : SV_POSITION; float2 texcoord : TEXCOORD0; };\n"
               "struct PS_OUTPUT { float4 target0 : SV_Target0; float4 target1 : SV_Target1; };\n"
               "PS_OUTPUT PS(PS_INPUT input)\n{\n    float4 colour = t.Sample(s, input.texcoord);\n"
               "    PS_OUTPUT output;\n    "
            << shader.body << "\n    return output;\n}\n";
        ASSERT_TRUE(gfx.createPixelShader(std::string(shader.name) + ".hlsl", std::string(shader.name) + "_PS"))
            << shader.name;
        const std::uint64_t before = platform::d3d11::gl::sharedTargetDrawCount();
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
        gfx.clearViews("SECOND", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
        gfx.setViews("DEF_SEC");
        gfx.setDepthStencilState("NOTHING");
        gfx.setBlendState("ALPHA");
        drawSprite(shader.name, "", "DISC", 300, 220, 64, 64, 10.0);
        gfx.setBlendState("NOTHING");
        EXPECT_EQ(platform::d3d11::gl::sharedTargetDrawCount() - before, shader.shared ? 1u : 0u) << shader.name;
        const std::vector<std::uint8_t> first = targetPixels("DEFAULT");
        const std::vector<std::uint8_t> second = targetPixels("SECOND");
        EXPECT_NE(at(first, 300, 220), CLEARED) << shader.name;
        EXPECT_EQ(first == second, shader.shared) << shader.name;
    }
}

} // namespace
} // namespace gl_test
