// The picture drawn so far, swaying as if seen through water: rows shift
// sideways and columns up and down in slow waves.
//   value0: amplitude of the sway
//   value1: phase in radians

cbuffer CB_PIXEL_2PARAM : register(b0)
{
    float amplitude : packoffset(c0.x);
    float phase     : packoffset(c1.x);
};

Texture2D    sceneTexture : register(t0);
SamplerState sceneSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

// Both targets of a view pair receive the same colour.
struct PS_OUTPUT
{
    float4 target0 : SV_Target0;
    float4 target1 : SV_Target1;
};

static const float REACH = 0.15f;  // shift per unit of amplitude, in texture coordinates

PS_OUTPUT PS(PS_INPUT input)
{
    float2 uv = input.texcoord;
    float2 sway;
    sway.x = sin(uv.y * 14.0f + phase);
    sway.y = 0.5f * cos(uv.x * 10.0f + phase * 0.7f);
    float3 colour = sceneTexture.Sample(sceneSampler, uv + sway * amplitude * REACH).rgb;
    PS_OUTPUT output;
    output.target0 = float4(colour, 1.0f);
    output.target1 = output.target0;
    return output;
}
