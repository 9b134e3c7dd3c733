// Turns the wave field into the height map the bump-mapped ground reads:
// rgb the surface normal (0..1 for -1..1), alpha the height (0.5 is calm).
// The wave field keeps its height as red minus green.
//   value0, value1: distance to the neighbours in texture coordinates

cbuffer CB_PIXEL_2PARAM : register(b0)
{
    float stepX : packoffset(c0.x);
    float stepY : packoffset(c1.x);
};

Texture2D    waveTexture : register(t0);
SamplerState waveSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

static const float STEEPNESS = 4.0f;

float heightAt(float2 uv)
{
    float4 texel = waveTexture.Sample(waveSampler, uv);
    return texel.r - texel.g;
}

float4 PS(PS_INPUT input) : SV_Target0
{
    float2 uv = input.texcoord;
    float dx = heightAt(uv + float2(stepX, 0.0f)) - heightAt(uv - float2(stepX, 0.0f));
    float dy = heightAt(uv + float2(0.0f, stepY)) - heightAt(uv - float2(0.0f, stepY));
    float3 normal = normalize(float3(-dx * STEEPNESS, -dy * STEEPNESS, 1.0f));
    float height = saturate(heightAt(uv) * 0.5f + 0.5f);
    return float4(normal * 0.5f + 0.5f, height);
}
