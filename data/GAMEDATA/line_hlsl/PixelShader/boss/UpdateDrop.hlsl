// One step of the drops running down the screen. A drop heavy enough lets
// part of its water run one step down, wandering sideways with the noise
// map; every pixel also dries a little. The first target receives the new
// drop field, the second the visible field: the water, with the trails that
// running drops leave behind, which fade within a few seconds.
//   t0: the drop field   t1: noise map   t2: the visible field
//   value0, value1: one step of the field in texture coordinates

cbuffer CB_PIXEL_2PARAM : register(b0)
{
    float stepX : packoffset(c0.x);
    float stepY : packoffset(c1.x);
};

Texture2D    dropField    : register(t0);
Texture2D    noiseMap     : register(t1);
Texture2D    visibleField : register(t2);
SamplerState fieldSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

struct PS_OUTPUT
{
    float4 dropField    : SV_Target0;
    float4 visibleField : SV_Target1;
};

static const float DRY      = 1.0f / 255.0f;  // drying per step: one level of the field
static const float TRAIL_DRY = 2.0f / 255.0f;  // fading of a trail per step
static const float RUN      = 0.6f;           // share of a heavy drop's water that runs on
static const float HEAVY_AT = 0.35f;          // water height from which a drop runs

float running(float water)
{
    return water * RUN * saturate((water - HEAVY_AT) * 3.0f);
}

PS_OUTPUT PS(PS_INPUT input)
{
    float2 uv = input.texcoord;
    float water = dropField.Sample(fieldSampler, uv).r;
    float wander = noiseMap.Sample(fieldSampler, uv * 3.0f).r - 0.5f;
    float above = dropField.Sample(fieldSampler, uv - float2(wander * 2.0f * stepX, stepY)).r;

    float next = saturate(water - running(water) + running(above) - DRY);
    float trail = max(next, visibleField.Sample(fieldSampler, uv).r - TRAIL_DRY);

    PS_OUTPUT output;
    output.dropField = float4(next, 0.0f, 0.0f, 1.0f);
    output.visibleField = float4(saturate(trail), 0.0f, 0.0f, 1.0f);
    return output;
}
