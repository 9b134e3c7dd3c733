// The common samplers, vertex buffers, shaders and constant buffers made at
// start-up, and what a missing or failing one leaves behind.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <kestrix/constant_buffers.h>
#include <platform/com.h>
#include <platform/fault.h>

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

HeadlessOptions withoutRepositoryData(std::int32_t windowSizeIndex = 0)
{
    HeadlessOptions options;
    options.copyGameData = false;
    options.config.windowSizeIndex = windowSizeIndex;
    return options;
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
    EXPECT_EQ(all->desc.ByteWidth, 80u);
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
    const auto first = basic->as<POSITION_TEXTURE_VERTEX>(0);
    EXPECT_FLOAT_EQ(first.position.x, -0.5f);
    EXPECT_FLOAT_EQ(first.position.y, -0.5f);

    ID3D11Buffer* point = g_graphics->vertexBuffers["POINT_SPRITE_VB"];
    ASSERT_NE(point, nullptr);
    D3D11_BUFFER_DESC desc{};
    point->GetDesc(&desc);
    EXPECT_EQ(desc.ByteWidth, 12u);
}

TEST(CommonPipeline, FailedResourcesAreReportedAndTheRestAreMade)
{
    HeadlessGame game(withoutRepositoryData());
    std::filesystem::create_directory(game.folder() / "GAMEDATA");
    // The first sampler and the first common constant buffer fail.
    platform::fault::failNext("CreateSamplerState");
    platform::fault::failNext("CreateBuffer");
    ASSERT_TRUE(game.start());
    const auto texts = game.messages();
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
    game.writeFile("GAMEDATA\\line_hlsl\\VertexShader\\common\\Draw2D.hlsl", SPRITE_SHADER);
    for (const auto& shader : PIXEL_SHADERS)
        game.writeFile(std::string("GAMEDATA\\line_hlsl\\PixelShader\\common\\") + shader[1], SPRITE_SHADER);
    ASSERT_TRUE(game.start());
    const SpritePass pass("2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA");
    platform::FrameLog& log = game.frameLog();
    const bool wasLogging = log.enabled();
    struct Bound {
        const void* vertexShader;
        const void* pixelShader;
        const void* vertexConstants;
        const void* pixelConstants;
        const void* layout;
        bool operator==(const Bound&) const = default;
    };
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
        Kestrix::Direct3D11Wrapper& g = *g_graphics;
        ID3D11PixelShader* other = g.pixelShaders.at("SIMPLE_COLOR_PS");
        other->AddRef();
        g.deletePixelShader("SIMPLE_ALPHA_PS");
        g.pixelShaders.try_emplace("SIMPLE_ALPHA_PS", other);
    };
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
        log.setEnabled(false);
        kept();
        c.change();
        kept();
        kept();
        const Bound throughPass = loggedDraw(kept);
        EXPECT_TRUE(throughPass == loggedDraw(byName)) << c.what;
        EXPECT_EQ(throughPass.pixelShader != nullptr, c.pixelShaderLeft) << c.what;
    }
    log.setEnabled(wasLogging);
}
