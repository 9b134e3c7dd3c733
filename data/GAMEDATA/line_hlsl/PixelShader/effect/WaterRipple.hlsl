// The picture seen through a rippling water surface. Drawn into a single
// view; the phase (radians) arrives in the alpha slot of CB_PIXEL_ALPHA and
// advances one degree a frame.

cbuffer CB_PIXEL_ALPHA : register(b0)
{
    float phase;
};

Texture2D    sceneTexture : register(t0);
SamplerState sceneSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

static const float STRENGTH = 0.004f;  // largest shift, in texture coordinates

float4 PS(PS_INPUT input) : SV_Target0
{
    float2 uv = input.texcoord;
    float2 shift;
    shift.x = sin(uv.y * 38.0f + phase * 4.0f) + 0.5f * sin(uv.y * 91.0f - phase * 7.0f);
    shift.y = cos(uv.x * 29.0f + phase * 3.0f) + 0.5f * cos(uv.x * 67.0f + phase * 5.0f);
    float3 colour = sceneTexture.Sample(sceneSampler, uv + shift * (STRENGTH / 1.5f)).rgb;
    return float4(colour, 1.0f);
}
