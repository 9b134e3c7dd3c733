// A colour laid over the picture of the second target: `color.rgb` mixed
// in by the share `color.a`.

cbuffer CB_PIXEL_COLOR : register(b0)
{
    float4 color;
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
    float3 picture = spriteTexture.Sample(spriteSampler, input.texcoord).rgb;
    float4 colour = float4(lerp(picture, color.rgb, saturate(color.a)), 1.0f);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
