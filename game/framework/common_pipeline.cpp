/*
 * Registers the common samplers, shaders, constant buffers and three small vertex buffers with
 * g_graphics, each under a string key by which drawing code finds it again.
 * createSamplersAndCommonBuffers is the single entry for the graphics part: it calls the four
 * shader and constant-buffer functions itself. loadSystemSounds stands apart and hands its sounds
 * to g_audio. Both globals are used at once, so they must be set up first, and g_windowWidth and
 * g_windowHeight must already hold the client size.
 */
#include "game/framework/common_pipeline.h"

#include <iterator>
#include <string>

#include "game/framework/globals.h"

using Kestrix::POSITION_TEXTURE_VERTEX;
using Kestrix::POSITION_VERTEX;

namespace {

// One element of an input layout: per-vertex data in slot 0, semantic
// index 0, each element directly after the one before.
D3D11_INPUT_ELEMENT_DESC element(const char* semantic, DXGI_FORMAT format, bool first)
{
    // Only the first element names its offset; the append constant makes Direct3D work out the
    // rest. For position, texcoord, normal and tangent this gives byte offsets 0, 12, 20 and 32,
    // so the order of the elements must match the order of the vertex structure's fields.
    return D3D11_INPUT_ELEMENT_DESC{semantic, 0, format, 0, first ? 0u : D3D11_APPEND_ALIGNED_ELEMENT,
        D3D11_INPUT_PER_VERTEX_DATA, 0};
}

// Depth is fixed at zero, so the quads built from these vertices are flat in the plane z = 0.
POSITION_TEXTURE_VERTEX vertex(float x, float y, float u, float v)
{
    POSITION_TEXTURE_VERTEX out;
    out.position = D3DXVECTOR3(x, y, 0.0f);
    out.texcoord = D3DXVECTOR2(u, v);
    return out;
}

// Takes a bare file name and adds the common folder. Shader and layout are made in one call
// because Direct3D checks an input layout against the input signature of a compiled vertex shader.
// The count must equal the length of the element array, which a plain pointer cannot tell.
void createVertexShader(const char* source, const char* shaderKey, const char* layoutKey,
    D3D11_INPUT_ELEMENT_DESC* elements, unsigned count)
{
    g_graphics->createVertexShader(std::string("GAMEDATA\\line_hlsl\\VertexShader\\common\\") + source, shaderKey,
        layoutKey, elements, count);
}

} // namespace

void createSamplersAndCommonBuffers()
{
    g_graphics->createSamplerState("LINEARSAMPLER", D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP);
    // This filter takes the nearest mip level, where the linear ones blend between two
    // neighbouring levels.
    g_graphics->createSamplerState("BILINEARSAMPLER", D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP);
    g_graphics->createSamplerState("TRILINEARSAMPLER", D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP);
    // Clamping repeats the edge texel for coordinates outside 0 to 1; the three wrapping samplers
    // would bring in the opposite edge there.
    g_graphics->createSamplerState("LINEARSAMPLER_NOWRAP", D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP);
    // The states made when the graphics object started stay registered.
    g_graphics->createBlendState();

    createCommonVertexShaders();
    createCommonPixelShaders();
    createCommonGeometryShaders();
    createCommonConstantBuffers();

    // The whole client area in pixels.
    const auto w = static_cast<float>(g_windowWidth);
    const auto h = static_cast<float>(g_windowHeight);
    // The corners run top left, bottom left, top right, bottom right, so that vertices 0, 1, 2 and
    // 1, 2, 3 of a strip cover the rectangle. At 640x480 they are (0, 0), (0, 480), (640, 0) and
    // (640, 480). The size is baked in here; a later change of the window globals does not reach
    // the buffer.
    POSITION_TEXTURE_VERTEX all[4] = {
        vertex(0.0f, 0.0f, 0.0f, 0.0f), vertex(0.0f, h, 0.0f, 1.0f), vertex(w, 0.0f, 1.0f, 0.0f), vertex(w, h, 1.0f, 1.0f)};
    g_graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(all, 4, "2D_ALL_VB");

    // The unit quad centred on the origin.
    POSITION_TEXTURE_VERTEX basic[4] = {vertex(-0.5f, -0.5f, 0.0f, 0.0f), vertex(-0.5f, 0.5f, 0.0f, 1.0f),
        vertex(0.5f, -0.5f, 1.0f, 0.0f), vertex(0.5f, 0.5f, 1.0f, 1.0f)};
    // Same corner order as the full-screen quad, with u = x + 0.5 and v = y + 0.5. Because the
    // quad is one unit wide and centred, scaling it by 64 makes it span -32 to 32 about its
    // position.
    g_graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(basic, 4, "BASIC_VB");

    // The single point that the point-sprite geometry shaders expand.
    POSITION_VERTEX point[1];
    point[0].position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    g_graphics->createVertexBuffer<POSITION_VERTEX>(point, 1, "POINT_SPRITE_VB");
}

void createCommonVertexShaders()
{
    const DXGI_FORMAT float3 = DXGI_FORMAT_R32G32B32_FLOAT;
    const DXGI_FORMAT float2 = DXGI_FORMAT_R32G32_FLOAT;

    // One layout serves both lighting shaders. The texture coordinate stands before the normal, so
    // the normal begins at byte 20 and the elements end at byte 32.
    D3D11_INPUT_ELEMENT_DESC lit[] = {
        element("POSITION", float3, true), element("TEXCOORD", float2, false), element("NORMAL", float3, false)};
    createVertexShader("Draw3D_Lambert.hlsl", "3D_LAMBERT_VS", "3D_LAMBERT_LAYOUT", lit, 3);
    createVertexShader("Draw3D_Phong.hlsl", "3D_PHONG_VS", "3D_PHONG_LAYOUT", lit, 3);

    D3D11_INPUT_ELEMENT_DESC textured[] = {element("POSITION", float3, true), element("TEXCOORD", float2, false)};
    createVertexShader("Draw3D.hlsl", "3D_VS", "3D_LAYOUT", textured, 2);
    createVertexShader("Draw2D.hlsl", "2D_VS", "2D_LAYOUT", textured, 2);

    D3D11_INPUT_ELEMENT_DESC position[] = {element("POSITION", float3, true)};
    createVertexShader("NotProcedure.hlsl", "NOT_VS", "NOT_LAYOUT", position, 1);

    // The layout reads the first three floats of the tangent.
    D3D11_INPUT_ELEMENT_DESC bump[] = {element("POSITION", float3, true), element("TEXCOORD", float2, false),
        element("NORMAL", float3, false), element("TANGENT", float3, false)};
    // The tangent fills bytes 32 to 43. The vertex stride is given when a buffer is bound, not by
    // the layout, so a fourth tangent component is simply stepped over.
    createVertexShader("BumpMapping.hlsl", "BUMP_VS", "BUMP_LAYOUT", bump, 4);
}

void createCommonPixelShaders()
{
    static const char* const shaders[][2] = {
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
    // Each row holds the key first and the file second, while createPixelShader takes the path
    // first, hence the swapped indices. The row for "NUMBER_PS" loads Number.hlsl from the common
    // pixel shader folder.
    for (const auto& shader : shaders)
        g_graphics->createPixelShader(std::string("GAMEDATA\\line_hlsl\\PixelShader\\common\\") + shader[1], shader[0]);
}

void createCommonGeometryShaders()
{
    g_graphics->createGeometryShader("GAMEDATA\\line_hlsl\\GeometryShader\\PointSprite3D.hlsl", "POINT_SPRITE_3D_GS");
    g_graphics->createGeometryShader("GAMEDATA\\line_hlsl\\GeometryShader\\PointSprite2D.hlsl", "POINT_SPRITE_2D_GS");
}

void createCommonConstantBuffers()
{
    using namespace Kestrix;
    // The template argument supplies the structure and the string is the key for later lookups.
    // The compiler cannot compare the two, so each key repeats its type's name exactly, and draw
    // code must spell it the same way.
    g_graphics->createConstantBuffer<CB_BOTH_PHONG_CAMERA>("CB_BOTH_PHONG_CAMERA");
    g_graphics->createConstantBuffer<CB_VERTEX_3D>("CB_VERTEX_3D");
    g_graphics->createConstantBuffer<CB_VERTEX_3D_WORLD>("CB_VERTEX_3D_WORLD");
    g_graphics->createConstantBuffer<CB_VERTEX_2D>("CB_VERTEX_2D");
    g_graphics->createConstantBuffer<CB_VERTEX_3D_WORLD_INV>("CB_VERTEX_3D_WORLD_INV");
    g_graphics->createConstantBuffer<CB_VERTEX_BUMP>("CB_VERTEX_BUMP");
    g_graphics->createConstantBuffer<CB_GEOMETRY_POINT_SPRITE_3D>("CB_GEOMETRY_POINT_SPRITE_3D");
    g_graphics->createConstantBuffer<CB_GEOMETRY_POINT_SPRITE_2D>("CB_GEOMETRY_POINT_SPRITE_2D");
    g_graphics->createConstantBuffer<CB_PIXEL_ALPHA>("CB_PIXEL_ALPHA");
    g_graphics->createConstantBuffer<CB_PIXEL_2PARAM>("CB_PIXEL_2PARAM");
    g_graphics->createConstantBuffer<CB_PIXEL_6PARAM>("CB_PIXEL_6PARAM");
    g_graphics->createConstantBuffer<CB_PIXEL_LIFE_GAUGE>("CB_PIXEL_LIFE_GAUGE");
    g_graphics->createConstantBuffer<CB_PIXEL_DISTORTION>("CB_PIXEL_DISTORTION");
    g_graphics->createConstantBuffer<CB_PIXEL_CIRCLE>("CB_PIXEL_CIRCLE");
    g_graphics->createConstantBuffer<CB_PIXEL_COLOR>("CB_PIXEL_COLOR");
    g_graphics->createConstantBuffer<CB_PIXEL_COLOR_ALPHA>("CB_PIXEL_COLOR_ALPHA");
    g_graphics->createConstantBuffer<CB_PIXEL_LAMBERT_MATERIAL>("CB_PIXEL_LAMBERT_MATERIAL");
    g_graphics->createConstantBuffer<CB_PIXEL_PHONG_MATERIAL>("CB_PIXEL_PHONG_MATERIAL");
    g_graphics->createConstantBuffer<CB_PIXEL_DIRECTIONAL_LIGHT>("CB_PIXEL_DIRECTIONAL_LIGHT");
    g_graphics->createConstantBuffer<CB_PIXEL_SPOT_LIGHT>("CB_PIXEL_SPOT_LIGHT");
}

void loadSystemSounds()
{
    static const char* const sounds[][2] = {
        {"SELECT", "GAMEDATA\\se\\system\\select.wav"},
        {"DECIDE", "GAMEDATA\\se\\system\\decide.wav"},
        {"CANCEL", "GAMEDATA\\se\\system\\cancel.wav"},
        {"SMALL_NOISE", "GAMEDATA\\se\\attack\\smallnoise.wav"},
        {"MISS", "GAMEDATA\\se\\system\\miss.wav"},
    };
    for (const auto& sound : sounds) {
        // The copy provides a writable character buffer, which a string literal cannot. It lives
        // for one pass of the loop, so the pointer is valid only during the loadSE call and
        // shortly after.
        std::string path = sound[1];
        g_audio->loadSE(sound[0], path.data());
    }
}
