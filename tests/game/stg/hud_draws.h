// The shooting scene of stg_fixture.h with stand-ins for the panel's and
// the effects' textures, quads and pixel shaders, so that every recorded
// draw names what it used; and a reading of each draw as a quad on the
// logical screen (centre, displayed size, keys and pixel constants).
#pragma once

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <kestrix/constant_buffers.h>
#include <platform/frame_log.h>

#include "tests/game/stg/stg_fixture.h"

namespace stg_test {

// One recorded sprite draw, read back.
struct SeenQuad {
    std::string pixelShader; // without "_PS"
    std::string pixelConstants;
    std::string vertexBuffer;
    std::string texture;
    const void* blend = nullptr;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0; // as displayed
    double height = 0.0;
    std::vector<std::uint8_t> pixelBytes;

    // A float of the pixel constant buffer at a byte offset.
    float pixel(std::size_t offset) const
    {
        float value = 0.0f;
        if (offset + sizeof(float) <= pixelBytes.size())
            std::memcpy(&value, pixelBytes.data() + offset, sizeof(float));
        return value;
    }
};

// A recorded draw read back as a quad on the logical screen.
inline std::string withoutSuffix(std::string name)
{
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "_PS") == 0)
        name.resize(name.size() - 3);
    return name;
}

inline SeenQuad readQuad(const platform::DrawRecord& draw)
{
    SeenQuad quad;
    quad.pixelShader = withoutSuffix(draw.ps.shader.name);
    quad.texture = draw.texture();
    quad.blend = draw.blendState.object;
    if (const platform::LoggedBuffer* buffer = draw.ps.constantBuffer(0)) {
        quad.pixelConstants = buffer->name;
        quad.pixelBytes = buffer->bytes;
    }
    // The quad's own corners: the first and the last of the strip.
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    if (const platform::LoggedBuffer* vertices = draw.vertexBuffer(0)) {
        quad.vertexBuffer = vertices->name;
        const auto first = vertices->as<Kestrix::POSITION_TEXTURE_VERTEX>(0);
        const auto last = vertices->as<Kestrix::POSITION_TEXTURE_VERTEX>(3 * sizeof(Kestrix::POSITION_TEXTURE_VERTEX));
        left = first.position.x;
        top = first.position.y;
        right = last.position.x;
        bottom = last.position.y;
    }
    if (const platform::LoggedBuffer* world = draw.vs.constantBuffer(0)) {
        // The world matrix is stored transposed: element (row r, column
        // c) of the matrix sits at float c * 4 + r.
        float m[16] = {};
        for (int i = 0; i < 16; ++i)
            m[i] = world->as<float>(static_cast<std::size_t>(i) * sizeof(float));
        const auto at = [&m](int row, int column) { return static_cast<double>(m[column * 4 + row]); };
        const double midX = (left + right) / 2.0;
        const double midY = (top + bottom) / 2.0;
        quad.x = at(3, 0) + at(0, 0) * midX + at(1, 0) * midY;
        quad.y = at(3, 1) + at(0, 1) * midX + at(1, 1) * midY;
        quad.width = std::hypot(at(0, 0), at(0, 1)) * (right - left);
        quad.height = std::hypot(at(1, 0), at(1, 1)) * (bottom - top);
    }
    return quad;
}

class HudDrawTest : public StgSceneTest {
protected:
    void SetUp() override
    {
        StgSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        // The scene makes the real effects here.
        stgEffectMakerOverride() = nullptr;
        for (const auto& [name, size] : standInQuads())
            addQuad(name, 0.0f, 0.0f, size.first, size.second);
        // The playfield's own quad lies where the field is on the screen.
        addQuad("2D_STG_VB", 32.0f, 16.0f, 416.0f, 464.0f);
        for (const char* name : {"STG_FRAME", "FRAME_STRING", "FRAME_KAKERA", "FRAME_LINE", "FRAME_LIFEBOMB",
                 "NORMAL_NUMBER", "NORMAL_SIGN", "RAIN_GAUGE", "RAIN_GAUGE_WATER", "RAIN_GAUGE_LINE", "GAUGE_RAIN",
                 "POINT_POOL", "ML_STRING", "WARNING", "BGM_TITLE", "BONUS_EXTEND", "ITEM_BORDER_STRING",
                 "STG_DIFFICULTY", "POOL_WATER", "DROP", "RAIN_GAUGE_STRING"})
            addTexture(name);
        addPixelShaders({"SIMPLE", "SIMPLE_ALPHA", "SIMPLE_COLOR", "SIMPLE_COLOR_ALPHA", "NUMBER_ALPHA",
            "NUMBER_COLOR", "NUMBER_COLOR_ALPHA", "RAIN_GAUGE", "POOL_WATER", "RAIN_AREA", "BOX_FILTER_SAMPLING",
            "DL_BOTTOM"});
        platform::frameLog().setEnabled(true);
        platform::frameLog().setRetainedFrames(0);
        platform::resetFrameLog();
    }

    // The quads drawn since the last call (or since SetUp).
    std::vector<SeenQuad> takeQuads()
    {
        std::vector<SeenQuad> quads;
        for (const platform::DrawRecord& draw : platform::frameLog().draws())
            quads.push_back(readQuad(draw));
        platform::resetFrameLog();
        return quads;
    }

    // The quads that one call draws.
    template <class F>
    std::vector<SeenQuad> quadsOf(F&& call)
    {
        platform::resetFrameLog();
        call();
        return takeQuads();
    }

    static std::vector<SeenQuad> withBuffer(const std::vector<SeenQuad>& quads, const std::string& prefix)
    {
        std::vector<SeenQuad> found;
        for (const SeenQuad& quad : quads) {
            if (quad.vertexBuffer.rfind(prefix, 0) == 0)
                found.push_back(quad);
        }
        return found;
    }

    static const void* blendState(const char* name) { return g_graphics->blendStates[name]; }

private:
    // Every quad the panel and the effects draw, at its size in logical
    // pixels, as the shooting scene's asset registration makes them.
    static std::vector<std::pair<std::string, std::pair<float, float>>> standInQuads()
    {
        std::vector<std::pair<std::string, std::pair<float, float>>> quads = {
            {"2D_ALL_VB", {640.0f, 480.0f}}, {"FRAME_KAKERA_VB", {40.0f, 16.0f}},
            {"FRAME_LINE_VB", {220.0f, 2.0f}}, {"RAIN_GAUGE_VB", {24.0f, 152.0f}},
            {"RAIN_GAUGE_LINE_VB", {24.0f, 152.0f}}, {"ITEM_RAIN_VB", {32.0f, 52.0f}},
            {"POINT_POOL_VB", {120.0f, 90.0f}}, {"ML_STRING_VB", {23.0f, 16.0f}}, {"WARNING_VB", {168.0f, 12.0f}},
            {"BONUS_EXTEND_VB_1", {248.0f, 30.66f}}, {"ITEM_BORDER_STRING_VB", {159.0f, 16.0f}},
            {"POOL_WATER_VB", {384.0f, 520.0f}}, {"BREAK_LIGHT_VB", {8.0f, 8.0f}},
            {"RAIN_GAUGE_STRING_VB", {38.0f, 106.0f}}};
        for (int i = 0; i < 7; ++i)
            quads.push_back({"FRAME_STRING_VB_" + std::to_string(i), {86.0f, 32.0f}});
        for (int i = 0; i < 6; ++i) {
            quads.push_back({"FRAME_LIFE_VB_" + std::to_string(i), {16.0f, 16.0f}});
            quads.push_back({"FRAME_BOMB_VB_" + std::to_string(i), {16.0f, 16.0f}});
            quads.push_back({"BGM_TITLE_VB_" + std::to_string(i), {156.0f, 17.33f}});
        }
        for (int i = 0; i < 10; ++i)
            quads.push_back({"NORMAL_NUMBER_VB_" + std::to_string(i), {13.0f, 16.0f}});
        for (int i = 0; i < 3; ++i)
            quads.push_back({"NORMAL_SIGN_VB_" + std::to_string(i), {9.0f, 16.0f}});
        return quads;
    }

    static void addQuad(const std::string& name, float left, float top, float right, float bottom)
    {
        Kestrix::POSITION_TEXTURE_VERTEX quad[4];
        const float corners[4][2] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
        for (int i = 0; i < 4; ++i) {
            quad[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
            quad[i].texcoord = D3DXVECTOR2(0.0f, 0.0f);
        }
        g_graphics->createVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(quad, 4, name);
    }

    static void addTexture(const std::string& name) { addBlankTexture(name); }

    // One small shader source compiled under every key; a key the scene
    // controller could not compile (its sources are not in this folder) is
    // replaced.
    static void addPixelShaders(std::initializer_list<const char*> bases)
    {
        {
            std::ofstream out("standin_ps.hlsl");
            out << "Texture2D tex : register(t0);\nSamplerState smp : register(s0);\n"
                   "struct PSIn { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };\n"
                   "float4 PS(PSIn i) : SV_Target { return tex.Sample(smp, i.uv); }\n";
        }
        for (const char* base : bases) {
            const std::string key = std::string(base) + "_PS";
            auto found = g_graphics->pixelShaders.find(key);
            if (found != g_graphics->pixelShaders.end()) {
                if (found->second)
                    continue;
                g_graphics->pixelShaders.erase(found);
            }
            ASSERT_TRUE(g_graphics->createPixelShader("standin_ps.hlsl", key)) << key;
        }
    }
};

} // namespace stg_test
