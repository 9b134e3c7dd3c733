// Turns the blurred water height (red) into a normal map: rgb holds the
// surface normal (0..1 for -1..1, flat water is (0.5, 0.5, 1)), alpha the
// height.
//   value0, value1: distance to the neighbours in texture coordinates

cbuffer CB_PIXEL_2PARAM : register(b0)
{
    float stepX : packoffset(c0.x);
    float stepY : packoffset(c1.x);
};

Texture2D    heightTexture : register(t0);
SamplerState heightSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

static const float STEEPNESS = 6.0f;

float4 PS(PS_INPUT input) : SV_Target0
{
    float2 uv = input.texcoord;
    float left  = heightTexture.Sample(heightSampler, uv - float2(stepX, 0.0f)).r;
    float right = heightTexture.Sample(heightSampler, uv + float2(stepX, 0.0f)).r;
    float up    = heightTexture.Sample(heightSampler, uv - float2(0.0f, stepY)).r;
    float down  = heightTexture.Sample(heightSampler, uv + float2(0.0f, stepY)).r;
    float3 normal = normalize(float3((left - right) * STEEPNESS, (up - down) * STEEPNESS, 1.0f));
    float height = heightTexture.Sample(heightSampler, uv).r;
    return float4(normal * 0.5f + 0.5f, height);
}
