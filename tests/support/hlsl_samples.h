// Small HLSL sources shared by the compiler and OpenGL tests: a sprite
// vertex shader over CB_VERTEX_2D and a textured pixel shader with alpha.
#pragma once

namespace hlsl_samples {

// The sprite vertex shader: a row vector times the world matrix, a float and
// its padding per register, as the engine's constant buffers lay them out.
inline constexpr const char* SPRITE_VS = R"(
cbuffer CB_VERTEX_2D : register(b0)
{
    float4x4 world;
    float screenWidth;
    float3 pad0;
    float screenHeight;
    float3 pad1;
};
struct VS_IN { float3 pos : POSITION; float2 uv : TEXCOORD0; };
struct VS_OUT { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; float4 tint : COLOR0; };
VS_OUT VS(VS_IN input)
{
    VS_OUT o;
    float4 p = mul(float4(input.pos, 1.0f), world);
    o.pos = float4(p.x / screenWidth * 2 - 1, 1 - p.y / screenHeight * 2, p.z, 1);
    o.uv = input.uv;
    o.tint = float4(1, 1, 1, 1);
    return o;
}
)";

// Declares its inputs in another order than the vertex shader's outputs.
inline constexpr const char* SPRITE_PS = R"(
Texture2D tex : register(t0);
SamplerState smp : register(s0);
cbuffer CB_PIXEL_ALPHA : register(b0) { float alpha; float3 pad; };
struct PS_IN { float4 pos : SV_POSITION; float4 tint : COLOR0; float2 uv : TEXCOORD0; };
float4 PS(PS_IN input) : SV_Target
{
    float4 c = tex.Sample(smp, input.uv) * input.tint;
    c.a *= alpha;
    return c;
}
)";

} // namespace hlsl_samples
