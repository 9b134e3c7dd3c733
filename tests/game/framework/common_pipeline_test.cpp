// The common samplers, vertex buffers, shaders and constant buffers made at
// start-up, and what a missing or failing one leaves behind.
#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/constant_buffers.h>
#include <platform/com.h>
#include <platform/fault.h>

#include "platform/src/d3d11_internal.h"

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "tests/support/headless_game.h"

using testing_support::HeadlessGame;
using testing_support::HeadlessOptions;

namespace {

// A textured 2D sprite: vertex stage with POSITION and TEXCOORD, pixel
// stage sampling slot 0.
const char SPRITE_SHADER[] = R"(
Texture2D spriteTexture : register(t0);
SamplerState spriteSampler : register(s0);
struct VS_IN { float3 position : POSITION; float2 texcoord : TEXCOORD; };
struct PS_IN { float4 position : SV_POSITION; float2 texcoord : TEXCOORD; };
PS_IN VS(VS_IN input)
{
    PS_IN output;
    output.position = float4(input.position, 1.0);
    output.texcoord = input.texcoord;
    return output;
}
float4 PS(PS_IN input) : SV_TARGET { return spriteTexture.Sample(spriteSampler, input.texcoord); }
)";

// Registry key and source file of each common pixel shader. Both are listed because one can't be
// spelled from the other by a single rule: SIMPLE_3D_ALPHA_STRICT_PS comes from
// Simple3DAlpha_Strict.hlsl, without the underscores around 3D.
const char* const PIXEL_SHADERS[][2] = {
    {"SIMPLE_PS", "Simple.hlsl"},
    {"SIMPLE_SINGLE_PS", "Simple_Single.hlsl"},
    {"SIMPLE_ALPHA_PS", "Simple_Alpha.hlsl"},
    {"SIMPLE_COLOR_PS", "Simple_Color.hlsl"},
    {"SIMPLE_COLOR_ALPHA_PS", "Simple_Color_Alpha.hlsl"},
    {"NUMBER_PS", "Number.hlsl"},
    {"NUMBER_ALPHA_PS", "Number_Alpha.hlsl"},
    {"NUMBER_COLOR_PS", "Number_Color.hlsl"},
    {"NUMBER_COLOR_ALPHA_PS", "Number_Color_Alpha.hlsl"},
    {"SIMPLE_STRICT_PS", "Simple_Strict.hlsl"},
    {"SIMPLE_ALPHA_STRICT_PS", "Simple_Alpha_Strict.hlsl"},
    {"SIMPLE_COLOR_ALPHA_STRICT_PS", "Simple_Color_Alpha_Strict.hlsl"},
    {"SIMPLE_3D_ALPHA_STRICT_PS", "Simple3DAlpha_Strict.hlsl"},
    {"SIMPLE_LAMBERT_PS", "Simple_Lambert.hlsl"},
    {"SIMPLE_PHONG_PS", "Simple_Phong.hlsl"},
    {"BUMP_PS", "BumpMapping.hlsl"},
};

// With no game data copied, the shader sources a game finds are the ones the test writes itself,
// so a test decides which are missing.
HeadlessOptions withoutRepositoryData(std::int32_t windowSizeIndex = 0)
{
    HeadlessOptions options;
    options.copyGameData = false;
    options.config.windowSizeIndex = windowSizeIndex;
    return options;
}

// The 2D vertex shader and every common pixel shader, all of them the
// sprite shader above.
void writeSpriteShaders(const HeadlessGame& game)
{
    // Has to run before game.start(), because the shaders are made from these files during
    // start-up.
    game.writeFile("GAMEDATA\\line_hlsl\\VertexShader\\common\\Draw2D.hlsl", SPRITE_SHADER);
    for (const auto& shader : PIXEL_SHADERS)
        game.writeFile(std::string("GAMEDATA\\line_hlsl\\PixelShader\\common\\") + shader[1], SPRITE_SHADER);
}

} // namespace

TEST(CommonPipeline, MissingPixelShaderSourceLeavesOnlyThatKeyAbsent)
{
    HeadlessGame game(withoutRepositoryData());
    game.writeFile("GAMEDATA\\line_hlsl\\VertexShader\\common\\Draw2D.hlsl", SPRITE_SHADER);
    for (const auto& shader : PIXEL_SHADERS)
        if (std::string(shader[0]) != "NUMBER_PS")
            game.writeFile(std::string("GAMEDATA\\line_hlsl\\PixelShader\\common\\") + shader[1], SPRITE_SHADER);
    ASSERT_TRUE(game.start());

    for (const auto& shader : PIXEL_SHADERS) {
        // A key with no shader reads as null here, so one comparison covers the shader left out
        // and the ones that must be present.
        const bool present = g_graphics->pixelShaders[shader[0]] != nullptr;
        EXPECT_EQ(present, std::string(shader[0]) != "NUMBER_PS") << shader[0];
    }
    EXPECT_NE(g_graphics->vertexShaders["2D_VS"], nullptr);
    EXPECT_NE(g_graphics->inputLayouts["2D_LAYOUT"], nullptr);
    // The sources that are missing are simply absent.
    EXPECT_EQ(g_graphics->vertexShaders["3D_VS"], nullptr);
    EXPECT_EQ(g_graphics->geometryShaders["POINT_SPRITE_2D_GS"], nullptr);
}

TEST(CommonPipeline, FullScreenQuadFollowsTheWindowSize)
{
    HeadlessGame game(withoutRepositoryData(2));
    // No shader source is written in this test, so the folder is made by hand and stays empty. The
    // draws below are still logged, and only their vertex buffers are looked at.
    std::filesystem::create_directory(game.folder() / "GAMEDATA");
    ASSERT_TRUE(game.start());
    game.frameLog().reset();
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", "");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "BASIC_VB", "");
    const auto& draws = game.frameLog().draws();
    ASSERT_EQ(draws.size(), 2u);

    using Kestrix::POSITION_TEXTURE_VERTEX;
    const auto* all = draws[0].vertexBuffer(0);
    ASSERT_NE(all, nullptr);
    // Four corners of 20 bytes: three floats of position and two of texture coordinates, 12 + 8.
    EXPECT_EQ(all->desc.ByteWidth, 80u);
    // Corner 3 is the far end of the window, 1280 by 960 for size index 2, and corner 1 lies at x
    // 0 on the same lower edge. The offsets are whole vertices, so 3 * 20 = 60 is where the last
    // one starts.
    const auto last = all->as<POSITION_TEXTURE_VERTEX>(3 * sizeof(POSITION_TEXTURE_VERTEX));
    EXPECT_FLOAT_EQ(last.position.x, 1280.0f);
    EXPECT_FLOAT_EQ(last.position.y, 960.0f);
    EXPECT_FLOAT_EQ(last.texcoord.x, 1.0f);
    EXPECT_FLOAT_EQ(last.texcoord.y, 1.0f);
    const auto second = all->as<POSITION_TEXTURE_VERTEX>(sizeof(POSITION_TEXTURE_VERTEX));
    EXPECT_FLOAT_EQ(second.position.x, 0.0f);
    EXPECT_FLOAT_EQ(second.position.y, 960.0f);

    const auto* basic = draws[1].vertexBuffer(0);
    ASSERT_NE(basic, nullptr);
    // This quad is measured in units and not in pixels: its first corner is at -0.5, -0.5, where
    // the full-screen quad uses window coordinates.
    const auto first = basic->as<POSITION_TEXTURE_VERTEX>(0);
    EXPECT_FLOAT_EQ(first.position.x, -0.5f);
    EXPECT_FLOAT_EQ(first.position.y, -0.5f);

    ID3D11Buffer* point = g_graphics->vertexBuffers["POINT_SPRITE_VB"];
    ASSERT_NE(point, nullptr);
    D3D11_BUFFER_DESC desc{};
    point->GetDesc(&desc);
    // One vertex holding a position alone: three floats of 4 bytes.
    EXPECT_EQ(desc.ByteWidth, 12u);
}

TEST(CommonPipeline, FailedResourcesAreReportedAndTheRestAreMade)
{
    HeadlessGame game(withoutRepositoryData());
    std::filesystem::create_directory(game.folder() / "GAMEDATA");
    // The first sampler and the first common constant buffer fail.
    platform::fault::failNext("CreateSamplerState");
    // Both failures are armed before start(), where the resources are made, and each hits the next
    // call of that name. The checks below therefore rest on the order of creation: a buffer made
    // ahead of CB_BOTH_PHONG_CAMERA would take the failure in its place.
    platform::fault::failNext("CreateBuffer");
    ASSERT_TRUE(game.start());
    const auto texts = game.messages();
    // Searched for in the whole list, since start-up may report other things as well, such as the
    // shader sources that aren't there.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "サンプラーの作成に失敗しました。"), texts.end());
    EXPECT_EQ(g_graphics->samplerStates["LINEARSAMPLER"], nullptr);
    EXPECT_NE(g_graphics->samplerStates["LINEARSAMPLER_NOWRAP"], nullptr);
    EXPECT_EQ(g_graphics->constantBuffers["CB_BOTH_PHONG_CAMERA"], nullptr);
    EXPECT_NE(g_graphics->constantBuffers["CB_VERTEX_3D"], nullptr);
    EXPECT_NE(g_graphics->constantBuffers["CB_PIXEL_SPOT_LIGHT"], nullptr);
    EXPECT_NE(g_graphics->vertexBuffers["2D_ALL_VB"], nullptr);
    // The program runs on without them.
    EXPECT_TRUE(game.step());
}

// A pass kept over many draws binds, after any change to the registries,
// what its names find now: the same as a draw naming every key afresh.
// The draws between a change and the logged draw run with the log off, as
// in play, and must not read what was taken away.
TEST(CommonPipeline, AKeptPassBindsWhatItsNamesFindNow)
{
    HeadlessGame game(withoutRepositoryData());
    writeSpriteShaders(game);
    ASSERT_TRUE(game.start());
    const SpritePass pass("2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA");
    platform::FrameLog& log = game.frameLog();
    const bool wasLogging = log.enabled();
    // Compares the bound objects by address, so another shader built from the same source still
    // counts as different.
    struct Bound {
        const void* vertexShader;
        const void* pixelShader;
        const void* vertexConstants;
        const void* pixelConstants;
        const void* layout;
        bool operator==(const Bound&) const = default;
    };
    // Turns the log on, clears it and expects exactly one draw from the callable. It leaves the
    // log on, which is why the loop below turns it off at the start of each case.
    auto loggedDraw = [&](const std::function<void()>& draw) {
        log.setEnabled(true);
        log.reset();
        draw();
        const auto& draws = log.draws();
        EXPECT_EQ(draws.size(), 1u);
        const platform::DrawRecord& last = draws.back();
        const auto object = [](const platform::LoggedBuffer* buffer) -> const void* {
            return buffer ? buffer->object : nullptr;
        };
        return Bound{last.vs.shader.object, last.ps.shader.object, object(last.vs.constantBuffer(0)),
            object(last.ps.constantBuffer(0)), last.inputLayout.object};
    };
    const auto kept = [&] { drawSprite(1, pass, "2D_ALL_VB", ""); };
    const auto byName = [] { drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "2D_ALL_VB", ""); };
    // Another shader put under the pass's pixel shader name.
    const auto replacePixelShader = [] {
        // The shader ends up under two keys, and each entry gives up a reference when it is
        // deleted, so it needs one more. The old entry must go before try_emplace, which does
        // nothing when the key is already there.
        Kestrix::Direct3D11Wrapper& g = *g_graphics;
        ID3D11PixelShader* other = g.pixelShaders.at("SIMPLE_COLOR_PS");
        other->AddRef();
        g.deletePixelShader("SIMPLE_ALPHA_PS");
        g.pixelShaders.try_emplace("SIMPLE_ALPHA_PS", other);
    };
    // The cases run in this order on one game and their changes add up. The shader deleted in the
    // fifth case is still gone in the last, and replacePixelShader needs SIMPLE_COLOR_PS, so it
    // can't come after the registries are emptied.
    const struct {
        const char* what;
        std::function<void()> change;
        bool pixelShaderLeft;
    } cases[] = {
        {"nothing changed", [] {}, true},
        {"another registry changed", [] { g_graphics->createViewport("PASS_TEST", 0, 0, 8, 8, 0, 1); }, true},
        {"its pixel shader made again", replacePixelShader, true},
        {"its constant buffer made again",
            [] {
                g_graphics->deleteConstantBuffer("CB_PIXEL_ALPHA");
                g_graphics->createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>("CB_PIXEL_ALPHA");
            },
            true},
        {"its pixel shader deleted", [] { g_graphics->deletePixelShader("SIMPLE_ALPHA_PS"); }, false},
        {"its registries emptied",
            [] {
                // The registries hold plain pointers, so each object is released first; clearing
                // alone would lose the references without giving them back.
                const auto empty = [](auto& registry) {
                    for (auto& entry : registry)
                        platform::safeRelease(entry.second);
                    registry.clear();
                };
                empty(g_graphics->vertexShaders);
                empty(g_graphics->pixelShaders);
                empty(g_graphics->constantBuffers);
                empty(g_graphics->inputLayouts);
            },
            false},
    };
    for (const auto& c : cases) {
        // The first draw lets the pass find its objects, then the change makes those findings
        // stale. Two more draws follow: one right after the change, and one that relies on
        // whatever the pass kept from the draw before.
        log.setEnabled(false);
        kept();
        c.change();
        kept();
        kept();
        // The pass is logged before the draw by name. The other way round, the draw by name would
        // already have bound the right objects and could hide a bind the pass had missed.
        const Bound throughPass = loggedDraw(kept);
        EXPECT_TRUE(throughPass == loggedDraw(byName)) << c.what;
        EXPECT_EQ(throughPass.pixelShader != nullptr, c.pixelShaderLeft) << c.what;
    }
    log.setEnabled(wasLogging);
}

// A field sprite drawn just like the one before it, with the log off, draws
// without the calls that would bind nothing. Whatever happens between the
// two, the second must draw with what the same sprite draws with when the
// log is on and every call is made: read from the context as it draws,
// against the logged draw of the same steps.
TEST(CommonPipeline, AFieldSpriteLikeTheOneBeforeDrawsWhatItsCallsBind)
{
    HeadlessGame game(withoutRepositoryData());
    writeSpriteShaders(game);
    ASSERT_TRUE(game.start());
    platform::FrameLog& log = game.frameLog();
    const bool wasLogging = log.enabled();
    Kestrix::Direct3D11Wrapper& g = *g_graphics;
    ASSERT_TRUE(g.textures.contains("THIRD"));

    const std::string quad = "2D_ALL_VB";
    const std::string otherQuad = "BASIC_VB";
    const std::string texture = "THIRD";
    // Carried from draw to draw along with the name it is passed with, so each quad name has its
    // own; the texture's is shared because both kinds of sprite use the same texture.
    RememberedQuad quadFound;
    RememberedQuad otherQuadFound;
    RememberedTexture textureFound;
    // The two matrices differ in place, size and angle, so a second sprite drawn with the first
    // one's matrix shows up in the compared bytes.
    D3DXMATRIX first;
    D3DXMATRIX second;
    g.createWorldMatrix2D(&first, 100.0, 200.0, 32.0, 32.0, 1.0, 1.0, 45.0);
    g.createWorldMatrix2D(&second, 300.5, 20.25, 16.0, 16.0, 1.0, 1.0, 0.0);
    const auto sprite = [&](const D3DXMATRIX& world) {
        drawFieldSprite(world, FieldBlend::Add, simpleSpritePass(), quad, quadFound, texture, textureFound);
    };

    // What a draw saw, by the names of what was bound and the bytes of the
    // world matrix's buffer.
    struct Seen {
        // Names are read from the bound object and not from the registry key, so an object swapped
        // in under an old key can be told from the one it replaced.
        std::string blend;
        bool blendFactorGiven;
        std::string depthState;
        std::vector<std::string> targets;
        std::string vertexShader;
        std::string pixelShader;
        std::string layout;
        std::string quad;
        std::string texture;
        std::string worldBuffer;
        // The bytes matter where the name can't help: a world buffer made again has the same name
        // as the old one, and only its contents show whether the second sprite's matrix was
        // written to it.
        std::vector<std::uint8_t> world;
        bool operator==(const Seen&) const = default;
    };
    const auto nameOf = [](const platform::d3d11::ObjectCore* core) { return core ? core->name : std::string(); };
    const auto seenNow = [&] {
        // With the log off there is no draw record to read, so the state is taken from the
        // platform's own context. It must be read before anything else binds or draws.
        const auto& context = *static_cast<platform::d3d11::Context*>(g.deviceContext);
        const platform::d3d11::PipelineState& state = context.state();
        // Filled in the order of the members of Seen; the empty braces hold the places of those
        // set below. A member added to Seen needs its place here and in seenLogged, or later
        // values land in the wrong fields.
        Seen seen{nameOf(state.blendState.get()), state.blendFactorGiven, nameOf(state.depthStencilState.get()), {},
            nameOf(state.vertexShader.get()), nameOf(state.pixelShader.get()), nameOf(state.inputLayout.get()),
            nameOf(state.vertexBuffers[0].buffer.get()), {}, {}, {}};
        for (const auto& target : state.renderTargets)
            seen.targets.push_back(nameOf(target.get()));
        const auto& pixelStage = state.stages[platform::d3d11::PS];
        // With nothing bound in slot 0 the name stays empty, and the same goes for the world
        // buffer below.
        if (const auto* view = pixelStage.shaderResources[0].get())
            seen.texture = view->name;
        if (const auto* buffer = state.stages[platform::d3d11::VS].constantBuffers[0].get()) {
            seen.worldBuffer = buffer->name;
            seen.world = buffer->data;
        }
        return seen;
    };
    const auto seenLogged = [](const platform::DrawRecord& draw) {
        Seen seen{draw.blendState.name, draw.blendFactorGiven, draw.depthStencilState.name, {}, draw.vs.shader.name,
            draw.ps.shader.name, draw.inputLayout.name, {}, draw.texture(0), {}, {}};
        for (const auto& target : draw.renderTargets)
            seen.targets.push_back(target.name);
        if (const auto* buffer = draw.vertexBuffer(0))
            seen.quad = buffer->name;
        if (const auto* buffer = draw.vs.constantBuffer(0)) {
            seen.worldBuffer = buffer->name;
            seen.world = buffer->bytes;
        }
        return seen;
    };

    // Another object put under a name, as a registry's own change.
    const auto replace = [](auto& registry, const char* name, const char* with) {
        // Each entry owns a reference, so the shared object gains one before the old one is
        // released. A case runs this twice: the second time the old and new objects are the same,
        // and the count goes up by one and down by one.
        auto* other = registry.at(with);
        other->AddRef();
        auto found = registry.find(name);
        platform::safeRelease(found->second);
        registry.erase(found);
        registry.try_emplace(name, other);
    };
    // Each step runs twice, once in the unlogged half and once in the logged half, and its changes
    // to the registries stay for later cases. A step must therefore work when repeated.
    const struct {
        const char* what;
        std::function<void()> between;
    } cases[] = {
        {"nothing", [] {}},
        {"another field sprite",
            [&] {
                drawFieldSprite(second, FieldBlend::Alpha, simpleSpritePass(), otherQuad, otherQuadFound, texture,
                    textureFound);
            }},
        {"a blend state set by name and left waiting", [&] { g.setBlendState("ALPHA"); }},
        {"a blend state set by name and drawn",
            [&] {
                // The case before leaves the state waiting; here a draw follows, so the state
                // reaches the context before the second sprite comes.
                g.setBlendState("ALPHA");
                g.draw(4);
            }},
        {"a blend with a factor drawn", [&] {
             // The comparison also covers whether a blend factor was given, so one left over from
             // this draw shows up in the second sprite.
             g.setBlendState("MUL");
             g.draw(4);
         }},
        {"other views set by name", [&] { g.setViews("DEFAULT"); }},
        {"a depth state set by name", [&] { g.setDepthStencilState("DEPTH_ONLY"); }},
        {"another texture bound by name", [&] { g.textureToPixelShader("SECOND", 0); }},
        {"another pixel shader bound by name", [&] { g.setPixelShader("SIMPLE_ALPHA_PS"); }},
        {"another quad bound by name", [&] { g.setVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(otherQuad); }},
        {"the world buffer bound elsewhere", [&] { g.constantBufferToVertexShader("CB_PIXEL_ALPHA", 0); }},
        {"its quad made again", [&] { replace(g.vertexBuffers, "2D_ALL_VB", "BASIC_VB"); }},
        {"its texture made again", [&] { replace(g.textures, "THIRD", "SECOND"); }},
        {"its blend state made again", [&] { replace(g.blendStates, "ADD", "ALPHA"); }},
        {"its pixel shader made again", [&] { replace(g.pixelShaders, "SIMPLE_PS", "SIMPLE_COLOR_PS"); }},
        {"the world buffer made again",
            [&] {
                g.deleteConstantBuffer("CB_VERTEX_2D");
                g.createConstantBuffer<Kestrix::CB_VERTEX_2D>("CB_VERTEX_2D");
            }},
        {"the log on for a bind by name",
            [&] {
                // Checks that a bind made while the log is on is noticed by the unlogged sprite
                // that follows. The step ends with the log off, whichever half it runs in.
                log.setEnabled(true);
                g.setBlendState("ALPHA");
                g.draw(4);
                log.setEnabled(false);
            }},
    };
    for (const auto& c : cases) {
        // The half under test: two like sprites with the log off and the step between them, so the
        // second may leave out calls only where the step changed nothing it depends on.
        log.setEnabled(false);
        sprite(first);
        c.between();
        sprite(second);
        const Seen unlogged = seenNow();
        // The half to compare with: the same steps with the log on from the first sprite, so the
        // second one makes all its calls.
        log.setEnabled(true);
        log.reset();
        sprite(first);
        c.between();
        // Turned on again because the last case switches it off, and cleared so that just the
        // second sprite's draw is counted.
        log.setEnabled(true);
        log.reset();
        sprite(second);
        ASSERT_EQ(log.draws().size(), 1u) << c.what;
        const Seen logged = seenLogged(log.draws().back());
        EXPECT_TRUE(unlogged == logged) << c.what << ": blend " << unlogged.blend << " / " << logged.blend
                                        << ", quad " << unlogged.quad << " / " << logged.quad << ", texture "
                                        << unlogged.texture << " / " << logged.texture << ", pixel shader "
                                        << unlogged.pixelShader << " / " << logged.pixelShader;
        // Fixed expectations beside the comparison: two halves that were wrong in the same way,
        // such as both with no world buffer, would still compare equal.
        EXPECT_EQ(logged.worldBuffer, "CB_VERTEX_2D") << c.what;
        EXPECT_EQ(logged.targets, (std::vector<std::string>{"DEFAULT", "SECOND"})) << c.what;
    }
    log.setEnabled(wasLogging);
}
