// Runs of like sprites go to the driver as one draw: the pixels must be
// those of the sprites drawn one at a time, blend order and all.
#include <algorithm>
#include <utility>

#include <SDL.h>

#include <platform/d3d11_backend.h>

#include "gl_fixture.h"
#include "platform/src/gl_backend.h"

namespace gl_test {
namespace {

class GlMerge : public GlSpriteTest {
protected:
    void prepare() override
    {
        addDiscTexture("DISC");
        addDiscTexture("OTHER", true);
    }

    // Both targets cleared and bound, sprites blended over them.
    void beginScene()
    {
        gfx.clearViews("DEFAULT", D3DXVECTOR4(0.1f, 0.2f, 0.3f, 1.0f));
        gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
        gfx.setViews("DEF_SEC");
        gfx.setDepthStencilState("NOTHING");
        gfx.setBlendState("ALPHA");
    }

    // The pixels of the first target, then of the second.
    std::vector<std::uint8_t> bothTargets()
    {
        std::vector<std::uint8_t> pixels = targetPixels("DEFAULT");
        const std::vector<std::uint8_t> second = targetPixels("SECOND");
        pixels.insert(pixels.end(), second.begin(), second.end());
        return pixels;
    }

    // Overlapping sprites, each with its own place, turn and alpha, in runs
    // broken by a change of texture, of blend state and of pixel shader.
    // Drawn one at a time when every draw is followed by a read-back.
    std::vector<std::uint8_t> drawScene(bool oneAtATime)
    {
        beginScene();
        for (int i = 0; i < 24; ++i) {
            if (i == 9)
                gfx.setBlendState("ADD");
            if (i == 15)
                gfx.setBlendState("ALPHA");
            const bool other = i >= 5 && i < 8;
            const bool plain = i == 20;
            gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.3 + 0.03 * i);
            drawSprite(plain ? "SIMPLE" : "SIMPLE_ALPHA", plain ? "" : "CB_PIXEL_ALPHA", other ? "OTHER" : "DISC",
                       300 + 7 * (i % 6), 220 + 5 * (i / 6), 64, 64, 13.0 * i);
            if (oneAtATime)
                targetPixels("SECOND");
        }
        gfx.setBlendState("NOTHING");
        return bothTargets();
    }

    // `count` sprites blended over both targets, `sprite(i)` drawing the
    // i-th; read back after every one when drawn one at a time, else after
    // those `readAfter(i)` names.
    template <class Sprite, class ReadAfter>
    std::vector<std::uint8_t> blendedScene(int count, bool oneAtATime, Sprite sprite, ReadAfter readAfter)
    {
        beginScene();
        for (int i = 0; i < count; ++i) {
            sprite(i);
            if (oneAtATime || readAfter(i))
                targetPixels("SECOND");
        }
        gfx.setBlendState("NOTHING");
        return bothTargets();
    }

    // A scene drawn one sprite at a time, then with its runs merged: the
    // merged pixels, the draws that went merged and the bytes that differ.
    struct Comparison {
        std::vector<std::uint8_t> merged;
        std::uint64_t mergedDraws = 0;
        std::uint64_t plainDraws = 0; // of those, in runs drawn as one plain draw
        std::size_t differing = 0;
    };
    template <class Scene>
    Comparison compareWithSingleDraws(Scene scene)
    {
        Comparison result;
        const std::uint64_t before = platform::d3d11::mergedDrawCount();
        const std::vector<std::uint8_t> single = scene(true);
        EXPECT_EQ(platform::d3d11::mergedDrawCount(), before);
        const std::uint64_t plainBefore = platform::d3d11::gl::plainMergedDrawCount();
        result.merged = scene(false);
        result.mergedDraws = platform::d3d11::mergedDrawCount() - before;
        result.plainDraws = platform::d3d11::gl::plainMergedDrawCount() - plainBefore;
        EXPECT_EQ(result.merged.size(), single.size());
        for (std::size_t i = 0; i < std::min(result.merged.size(), single.size()); ++i)
            result.differing += result.merged[i] != single[i];
        return result;
    }
};

TEST_F(GlMerge, MergedRunsGiveThePixelsOfSpritesDrawnOneAtATime)
{
    const Comparison c = compareWithSingleDraws([this](bool oneAtATime) { return drawScene(oneAtATime); });
    // 24 sprites: runs of 9 (across the change of texture), 6, 5, 1 and 3;
    // the long ones merge.
    EXPECT_EQ(c.mergedDraws, 20u);
    EXPECT_EQ(c.differing, 0u);
    const std::vector<std::uint8_t>& merged = c.merged;
    // The sprites were drawn, and blended over one another.
    EXPECT_FALSE(near(at(merged, 310, 230), {26, 51, 77, 255}));
    EXPECT_NE(at(merged, 310, 230), at(merged, 340, 240));
}

// Volleys as the game fires them: runs of one texture, then another. The
// read-back halfway issues the first half as one draw, which makes the
// batched programs; after it each volley goes as a draw of its own.
TEST_F(GlMerge, VolleysOfOneTextureGiveThePixelsOfSpritesDrawnOneAtATime)
{
    const Comparison c = compareWithSingleDraws([this](bool oneAtATime) {
        return blendedScene(
            36, oneAtATime,
            [this](int i) {
                gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.3 + 0.02 * i);
                drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", (i / 6) % 2 ? "OTHER" : "DISC", 280 + 9 * (i % 9),
                           200 + 7 * (i / 9), 48, 48, 17.0 * i);
            },
            [](int i) { return i == 17; });
    });
    EXPECT_EQ(c.mergedDraws, 36u);
    EXPECT_GT(c.plainDraws, 0u);
    EXPECT_EQ(c.differing, 0u);
    EXPECT_NE(at(c.merged, 290, 210), at(c.merged, 330, 230));
}

// Shot lasers as the game draws them, laser after laser: a beam, for every
// third one a shine at its origin, then a head cap, each through another
// pixel shader with another texture (of another shape), quad and constant
// buffer, so that no two draws in a row share a program. The draws that
// take turns go as merged runs of one joint program and give the pixels of
// each drawn through its own program: for the reference every draw is
// read back and followed by one off the screen through other shaders,
// which ends the turns.
class GlTurnMerge : public GlMerge {
protected:
    void prepare() override
    {
        GlMerge::prepare();
        std::vector<std::uint8_t> beam(16 * 64 * 4), tip(20 * 12 * 4);
        for (std::size_t i = 0; i < beam.size(); ++i)
            beam[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 40 + (i / 64) % 200 : (i * 7) % 256);
        for (std::size_t i = 0; i < tip.size(); ++i)
            tip[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 180 : 255 - (i * 3) % 256);
        addTexture("BEAM", 16, 64, beam);
        addTexture("TIP", 20, 12, tip);
    }

    std::vector<std::uint8_t> drawLasers(bool reference)
    {
        const auto endTurns = [&] {
            if (!reference)
                return;
            targetPixels("SECOND");
            D3DXMATRIX world;
            gfx.createWorldMatrix2D(&world, -400.0, -400.0, 16, 16, 1.0, 1.0, 0.0);
            gfx.prepareCBGeometryPointSprite2D("CB_GEOMETRY_POINT_SPRITE_2D", &world, 16, 16);
            drawPointSprite("POINT_SPRITE_2D", "CB_GEOMETRY_POINT_SPRITE_2D", "SIMPLE", "", "DISC");
        };
        beginScene();
        for (int i = 0; i < 40; ++i) {
            if (i == 14)
                gfx.setBlendState("ADD");
            const double x = 260 + 13 * (i % 9), y = 200 + 11 * (i / 9), angle = 23.0 * i;
            drawSprite("SIMPLE", "", "BEAM", x, y, 12, 80, angle);
            endTurns();
            if (i % 3 == 0) {
                gfx.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA",
                                             D3DXVECTOR4(0.5f, 0.75f, 0.25f, 0.05f * static_cast<float>(i % 5)),
                                             0.4 + 0.01 * i);
                drawSprite("SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA", "OTHER", x, y + 30, 24, 24, -angle);
                endTurns();
            }
            gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.3 + 0.015 * i);
            drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "TIP", x, y - 40, 20, 20, angle);
            endTurns();
        }
        gfx.setBlendState("NOTHING");
        return bothTargets();
    }
};

TEST_F(GlTurnMerge, DrawsTakingTurnsBetweenPixelShadersMergeAndKeepTheirPixels)
{
    const Comparison c = compareWithSingleDraws([this](bool reference) { return drawLasers(reference); });
    // 94 draws; the first few of each blend go before the turns are seen.
    EXPECT_GT(c.mergedDraws, 60u);
    EXPECT_EQ(c.differing, 0u);
    EXPECT_NE(at(c.merged, 270, 210), at(c.merged, 300, 230));
}

// The joint pixel stage: the members' declarations once (a constant
// buffer as large as the largest member reads it), each member's
// functions and samplers under names of their own, and a main that runs
// the member the selector names. Members whose text does not fit together
// are not joined.
TEST(GlJointSource, JoinsTheMembersOrRefusesWhatDoesNotFit)
{
    const auto shader = [](const std::string& registers, const std::string& body) {
        return "#version 450\n\nstruct PS_INPUT\n{\n    vec2 texcoord;\n};\n\nuniform vec4 ps_cbuffer_b0[" + registers +
               "];\nlayout(binding = 16) uniform sampler2D ps_combined_t0_s0;\n\nlayout(location = 0) in vec2 "
               "input_texcoord;\nlayout(location = 0) out vec4 target;\n\nvec4 _PS(PS_INPUT _input)\n{\n" +
               body + "}\n\nvoid main()\n{\n    PS_INPUT i;\n    i.texcoord = input_texcoord;\n    target = _PS(i);\n}\n";
    };
    const std::string a = shader("1", "    return texture(ps_combined_t0_s0, _input.texcoord) * ps_cbuffer_b0[0].x;\n");
    const std::string b = shader("2", "    return ps_cbuffer_b0[1];\n");
    const std::vector<std::vector<std::string>> samplers{{"ps_combined_t0_s0"}, {"ps_combined_t0_s0"}};
    namespace gl = platform::d3d11::gl;
    const std::string joint = gl::jointPixelSource({&a, &b}, samplers, "ps_cbuffer_b13");
    ASSERT_FALSE(joint.empty());
    const auto count = [&joint](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = joint.find(text); at != std::string::npos; at = joint.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(joint.rfind("#version 450\n", 0), 0u);
    EXPECT_EQ(count("struct PS_INPUT"), 1u);
    EXPECT_EQ(count("uniform vec4 ps_cbuffer_b0["), 1u);
    EXPECT_EQ(count("uniform vec4 ps_cbuffer_b0[2];"), 1u);
    EXPECT_EQ(count("uniform vec4 ps_cbuffer_b13[1];"), 1u);
    EXPECT_EQ(count("in vec2 input_texcoord;"), 1u);
    EXPECT_EQ(count("uniform sampler2D ps_j0_combined_t0_s0;"), 1u);
    EXPECT_EQ(count("uniform sampler2D ps_j1_combined_t0_s0;"), 1u);
    EXPECT_EQ(count("texture(ps_j0_combined_t0_s0,"), 1u);
    EXPECT_EQ(count("vec4 orvale_j0_PS(PS_INPUT _input)"), 1u);
    EXPECT_EQ(count("target = orvale_j1_PS(i);"), 1u);
    EXPECT_EQ(count("void main()"), 1u);
    EXPECT_NE(joint.find("int orvale_member = int(ps_cbuffer_b13[0].x);\n    if (orvale_member == 0)\n        "
                         "orvale_j0_main();\n    else\n        orvale_j1_main();\n}\n"),
              std::string::npos);

    // A struct of the same name laid out otherwise, a selector a member
    // reads already, a variable at the margin between functions.
    std::string otherStruct = b;
    otherStruct.replace(otherStruct.find("vec2 texcoord;"), 14, "vec3 texcoord;");
    std::string variable = b;
    variable.insert(variable.find("void main()"), "vec4 kept;\n\n");
    EXPECT_TRUE(gl::jointPixelSource({&a, &otherStruct}, samplers, "ps_cbuffer_b13").empty());
    EXPECT_TRUE(gl::jointPixelSource({&a, &b}, samplers, "ps_cbuffer_b0").empty());
    EXPECT_TRUE(gl::jointPixelSource({&a, &variable}, samplers, "ps_cbuffer_b13").empty());
}

// Sprites in the order bullets of mixed kinds come: every one with another
// texture (ten kinds, more than one merged draw holds) and another quad,
// now and then another sampler, runs broken by a change of blend state and
// of targets, and a texture rewritten in the middle of a run.
class GlMixedMerge : public GlMerge {
protected:
    void prepare() override
    {
        GlMerge::prepare();
        for (int k = 0; k < KINDS; ++k)
            addTexture("KIND_" + std::to_string(k), 8, 8, kindPixels(k, 0));
    }

    // A gradient of the kind's own; a rewritten one is shifted by `shift`.
    static std::vector<std::uint8_t> kindPixels(int k, int shift)
    {
        std::vector<std::uint8_t> rgba(8 * 8 * 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                std::uint8_t* p = &rgba[static_cast<std::size_t>(y * 8 + x) * 4];
                p[0] = static_cast<std::uint8_t>(25 * k + 10 * x + shift);
                p[1] = static_cast<std::uint8_t>(200 - 18 * k + 5 * y);
                p[2] = static_cast<std::uint8_t>(30 * y + shift);
                p[3] = static_cast<std::uint8_t>(60 + 20 * k + 4 * x);
            }
        return rgba;
    }

    void rewriteKind(int k, int shift)
    {
        ID3D11Resource* texture = nullptr;
        gfx.textures["KIND_" + std::to_string(k)]->GetResource(&texture);
        const std::vector<std::uint8_t> rgba = kindPixels(k, shift);
        gfx.deviceContext->UpdateSubresource(texture, 0, nullptr, rgba.data(), 8 * 4, 0);
        texture->Release();
    }

    std::vector<std::uint8_t> drawMixed(bool oneAtATime)
    {
        rewriteKind(3, 0);
        beginScene();
        for (int i = 0; i < 60; ++i) {
            if (i == 22)
                gfx.setBlendState("ADD");
            if (i == 30)
                gfx.setBlendState("ALPHA");
            if (i == 38)
                gfx.setViews("SECOND");
            if (i == 47)
                rewriteKind(3, 90);
            gfx.samplerStateToPixelShader(i % 7 == 6 ? "POINTSAMPLER" : "LINEARSAMPLER");
            gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.4 + 0.01 * i);
            const int size = 40 + 8 * (i % 3);
            drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "KIND_" + std::to_string(i % KINDS), 280 + 9 * (i % 7),
                       200 + 6 * (i / 7), size, size + 4 * (i % 2), 11.0 * i);
            if (oneAtATime)
                targetPixels("SECOND");
        }
        gfx.setBlendState("NOTHING");
        gfx.samplerStateToPixelShader("POINTSAMPLER");
        return bothTargets();
    }

    static constexpr int KINDS = 10;
};

TEST_F(GlMixedMerge, RunsOfOtherTexturesAndQuadsGiveThePixelsOfSpritesDrawnOneAtATime)
{
    const Comparison c = compareWithSingleDraws([this](bool oneAtATime) { return drawMixed(oneAtATime); });
    // All but a few sprites, at the breaks and before the batched program
    // is made, go in merged draws.
    EXPECT_GE(c.mergedDraws, 45u);
    EXPECT_GT(c.plainDraws, 0u);
    EXPECT_EQ(c.differing, 0u);
    const std::vector<std::uint8_t>& merged = c.merged;
    // The kinds, sizes and the rewritten texture all show.
    EXPECT_NE(at(merged, 290, 210), at(merged, 300, 230));
    EXPECT_FALSE(near(at(merged, 310, 230), {26, 51, 77, 255}));
}

TEST_F(GlMixedMerge, QuadsShorterThanTheirDrawReadZerosInMergedRunsAsDrawnAlone)
{
    // One of the scene's quads holds three of the four vertices drawn: the
    // fourth reads zeros, whether the quad rides in a merged draw's records
    // or is drawn alone.
    Kestrix::POSITION_TEXTURE_VERTEX v[3];
    const float corners[3][4] = {{0, 0, 0, 0}, {0, 52, 0, 1}, {48, 0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        v[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
        v[i].texcoord = D3DXVECTOR2(corners[i][2], corners[i][3]);
    }
    gfx.createVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(v, 3, "QUAD_48x52");
    const Comparison c = compareWithSingleDraws([this](bool oneAtATime) { return drawMixed(oneAtATime); });
    EXPECT_GE(c.mergedDraws, 45u);
    EXPECT_EQ(c.differing, 0u);
}

// Point sprites, grown by the geometry stage, merge too: overlapping
// sprites of two textures with their own places, sizes, tints and alphas,
// as the stage-2 sky draws its clouds.
TEST_F(GlMerge, PointSpriteRunsGiveThePixelsOfPointSpritesDrawnOneAtATime)
{
    const Comparison c = compareWithSingleDraws([this](bool oneAtATime) {
        return blendedScene(
            30, oneAtATime,
            [this](int i) {
                const double scale = 0.5 + 0.1 * (i % 5);
                D3DXMATRIX world;
                gfx.createWorldMatrix2D(&world, 260 + 11 * (i % 7), 200 + 9 * (i / 7), 64, 64, scale, scale, 0.0);
                gfx.prepareCBGeometryPointSprite2D("CB_GEOMETRY_POINT_SPRITE_2D", &world, 64, 64);
                gfx.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA",
                                             D3DXVECTOR4(0.625f, 0.5f, 0.25f, 0.1f * static_cast<float>(i % 4)),
                                             0.5 + 0.015 * i);
                drawPointSprite("POINT_SPRITE_2D", "CB_GEOMETRY_POINT_SPRITE_2D", "SIMPLE_COLOR_ALPHA",
                                "CB_PIXEL_COLOR_ALPHA", i % 3 ? "DISC" : "OTHER");
            },
            [](int) { return false; });
    });
    EXPECT_GT(c.mergedDraws, 20u);
    EXPECT_EQ(c.differing, 0u);
    EXPECT_NE(at(c.merged, 270, 210), at(c.merged, 320, 230));
}

// Runs of lone triangles, listed and as strips of three, merge into plain
// draws too; a list of four vertices (a triangle and a vertex left over)
// stays instanced. Each run follows a read-back, which links the twin the
// next run reads through.
TEST_F(GlMerge, RunsOfSingleTrianglesGiveThePixelsOfTrianglesDrawnOneAtATime)
{
    struct Shape {
        D3D11_PRIMITIVE_TOPOLOGY topology;
        UINT vertices;
    };
    const Shape shapes[] = {{D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, 3},
                            {D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 3},
                            {D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, 4},
                            {D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 4}};
    const Comparison c = compareWithSingleDraws([&](bool oneAtATime) {
        return blendedScene(
            40, oneAtATime,
            [&](int i) {
                const Shape& shape = shapes[(i / 10) % 4];
                gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.35 + 0.01 * i);
                drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "DISC", 290 + 11 * (i % 5), 210 + 9 * (i / 5), 56, 44,
                           23.0 * i, shape.topology, shape.vertices);
            },
            [](int i) { return i % 10 == 9; });
    });
    EXPECT_EQ(c.differing, 0u);
    // The first run links the twin; the list of four goes by instances.
    EXPECT_EQ(c.mergedDraws, 40u);
    EXPECT_EQ(c.plainDraws, 20u);
    EXPECT_NE(at(c.merged, 300, 220), at(c.merged, 330, 250));
}

TEST_F(GlMerge, ConstantBufferWrittenBetweenDrawsOfARunReachesEachDraw)
{
    addFlatTexture("WHITE", {255, 255, 255, 255});
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("SECOND");
    gfx.setDepthStencilState("NOTHING");
    gfx.setBlendState("ALPHA");
    const std::uint64_t before = platform::d3d11::mergedDrawCount();
    for (int i = 0; i < 4; ++i) {
        gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.25 * (i + 1));
        drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "WHITE", 100 + 100 * i, 100, 20, 20);
    }
    gfx.setBlendState("NOTHING");
    const auto pixels = targetPixels("SECOND");
    EXPECT_EQ(platform::d3d11::mergedDrawCount() - before, 4u);
    for (int i = 0; i < 4; ++i) {
        const int level = static_cast<int>(std::lround(255 * 0.25 * (i + 1)));
        EXPECT_TRUE(near(at(pixels, 100 + 100 * i, 100), {level, level, level, level})) << i;
    }
}

// What the driver is left holding for the programs the sprites draw with:
// no compiled shader objects once they are linked, and a batched twin only
// where a run of draws has asked for it.
class GlProgramLifetime : public GlMerge {
protected:
    // The shader and program objects alive on the context, -1 when the
    // driver cannot be asked. Names are small numbers counted up from 1.
    static std::pair<int, int> liveObjects()
    {
        using IsObject = GLboolean(APIENTRY*)(GLuint);
        const auto isShader = reinterpret_cast<IsObject>(SDL_GL_GetProcAddress("glIsShader"));
        const auto isProgram = reinterpret_cast<IsObject>(SDL_GL_GetProcAddress("glIsProgram"));
        std::pair<int, int> live{-1, -1};
        if (!isShader || !isProgram)
            return live;
        live = {0, 0};
        for (GLuint name = 1; name < (1u << 14); ++name) {
            live.first += isShader(name) == GL_TRUE;
            live.second += isProgram(name) == GL_TRUE;
        }
        return live;
    }

    // A row of sprites of one texture or of two in turn, then read back.
    void drawRun(int row, bool mixed)
    {
        for (int i = 0; i < 6; ++i) {
            gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.5);
            drawSprite("SIMPLE_ALPHA", "CB_PIXEL_ALPHA", mixed && i % 2 ? "OTHER" : "DISC", 100 + 20 * i,
                       100 + 20 * row, 16, 16);
        }
        targetPixels("SECOND");
    }
};

TEST_F(GlProgramLifetime, ProgramsKeepNoShaderObjectsAndTwinsAreLinkedWhenRunsWantThem)
{
    beginScene();
    // The first run of mixed textures goes one draw at a time and asks for
    // the twin with texture slots; the next one merges through it.
    drawRun(0, true);
    drawRun(1, true);
    const auto mixedOnly = liveObjects();
    ASSERT_GE(mixedOnly.first, 0) << "the driver cannot be asked";
    EXPECT_EQ(mixedOnly.first, 0) << "compiled shaders outlive their programs";
    EXPECT_EQ(mixedOnly.second, 2) << "the program and its twin with texture slots";

    // A run of one texture wants the twin without slots: linked now, once.
    const std::uint64_t merged = platform::d3d11::mergedDrawCount();
    drawRun(2, false);
    drawRun(3, false);
    EXPECT_EQ(platform::d3d11::mergedDrawCount() - merged, 12u);
    const auto withSingle = liveObjects();
    EXPECT_EQ(withSingle.first, 0);
    EXPECT_EQ(withSingle.second, 3);
    gfx.setBlendState("NOTHING");
}

TEST_F(GlProgramLifetime, TwinWithTextureSlotsWaitsForARunOfMixedTextures)
{
    beginScene();
    const std::uint64_t merged = platform::d3d11::mergedDrawCount();
    drawRun(0, false);
    drawRun(1, false);
    const auto oneTexture = liveObjects();
    ASSERT_GE(oneTexture.second, 0) << "the driver cannot be asked";
    EXPECT_EQ(oneTexture.second, 2) << "the program and its twin without texture slots";
    EXPECT_EQ(platform::d3d11::mergedDrawCount() - merged, 12u);

    // The first run of mixed textures is broken at every draw and asks for
    // the twin with slots; the next one merges through it.
    drawRun(2, true);
    EXPECT_EQ(liveObjects().second, 3);
    const std::uint64_t beforeMixed = platform::d3d11::mergedDrawCount();
    drawRun(3, true);
    EXPECT_EQ(platform::d3d11::mergedDrawCount() - beforeMixed, 6u);
    EXPECT_EQ(liveObjects().second, 3);
    gfx.setBlendState("NOTHING");
}

} // namespace
} // namespace gl_test
