// Small readers of the frame log for the effect tests: what one effect's
// draw did, pass by pass.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/constant_buffers.h>
#include <platform/frame_log.h>

#include "game/framework/effect.h"
#include "game/framework/globals.h"

namespace effect_checks {

// The draws, clears and blend binds of one call of effect.draw().
struct DrawnPasses {
    std::vector<platform::DrawRecord> draws;
    std::vector<platform::ClearRecord> clears;
    std::vector<std::string> blendBinds;
};

inline DrawnPasses drawOnce(Effect& effect)
{
    platform::FrameLog& log = platform::frameLog();
    log.reset();
    effect.draw();
    DrawnPasses passes;
    passes.draws.assign(log.draws().begin(), log.draws().end());
    passes.clears.assign(log.clears().begin(), log.clears().end());
    for (const auto* bind : log.bindsOf("OMSetBlendState"))
        passes.blendBinds.push_back(bind->object.name);
    return passes;
}

// The render targets of a draw, joined with "+" ("DEFAULT+SECOND").
inline std::string targets(const platform::DrawRecord& draw)
{
    std::string out;
    for (const auto& view : draw.renderTargets) {
        if (!out.empty())
            out += "+";
        out += view.name;
    }
    return out;
}

inline std::string pixelShader(const platform::DrawRecord& draw)
{
    return draw.ps.shader.name;
}

inline std::string vertexBuffer(const platform::DrawRecord& draw)
{
    const auto* buffer = draw.vertexBuffer(0);
    return buffer ? buffer->name : "";
}

// The pixel constant buffer of slot 0 read as T; value-initialised when
// none was bound.
template <class T>
T pixelConstants(const platform::DrawRecord& draw)
{
    const auto* buffer = draw.ps.constantBuffer(0);
    return buffer ? buffer->as<T>() : T{};
}

inline bool hasPixelConstants(const platform::DrawRecord& draw)
{
    return draw.ps.constantBuffer(0) != nullptr;
}

// Whether the world matrix of a draw is the one of this placement.
inline void expectWorld(const platform::DrawRecord& draw, double x, double y, double width, double height,
    double scaleX, double scaleY, double angle)
{
    D3DXMATRIX expected;
    g_graphics->createWorldMatrix2D(&expected, x, y, width, height, scaleX, scaleY, angle);
    D3DXMATRIX result;
    Kestrix::Direct3D11Wrapper::createResultMatrix2D(&result, &expected);
    const auto* buffer = draw.vs.constantBuffer(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->name, "CB_VERTEX_2D");
    const D3DXMATRIX world = buffer->as<Kestrix::CB_VERTEX_2D>().world;
    for (UINT r = 0; r < 4; ++r)
        for (UINT c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(world(r, c), result(r, c)) << "row " << r << " column " << c;
}

// Whether a key has a live object in one of the graphics registries.
template <class Registry>
bool registered(const Registry& registry, const std::string& key)
{
    const auto found = registry.find(key);
    return found != registry.end() && found->second != nullptr;
}

} // namespace effect_checks
