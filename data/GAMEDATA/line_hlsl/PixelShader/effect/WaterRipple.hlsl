// The picture seen through moving water: texture coordinates pushed to and
// fro by two crossing waves whose phase (radians) comes in `alpha`.

cbuffer CB_PIXEL_ALPHA : register(b0)
{
    float phase;
};

Texture2D    spriteTexture : register(t0);
SamplerState spriteSampler : register(s0);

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

PS_OUTPUT PS(PS_INPUT input)
{
    float2 uv = input.texcoord;
    uv.x += sin(uv.y * 40.0f + phase * 3.0f) * 0.004f;
    uv.y += cos(uv.x * 30.0f + phase * 2.0f) * 0.004f;
    float4 colour = float4(spriteTexture.Sample(spriteSampler, saturate(uv)).rgb, 1.0f);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
