// The water in the point-pool box: the water texture scrolled sideways by
// the phase (value0, 0 to 0.99), with a wavy surface at its top; the fill
// level (value1, 0 to 1) deepens the colour.

cbuffer CB_PIXEL_2PARAM : register(b0)
{
    float phase : packoffset(c0.x);
    float level : packoffset(c1.x);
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
    const float TWO_PI = 6.2831853f;
    float wave = 0.03f + 0.02f * sin((input.texcoord.x + phase) * TWO_PI * 2.0f);
    clip(input.texcoord.y - wave);
    float2 uv = float2(frac(input.texcoord.x + phase), input.texcoord.y);
    float4 texel = spriteTexture.Sample(spriteSampler, uv);
    float depth = lerp(1.0f, 0.7f, saturate(level));
    float4 colour = float4(texel.rgb * depth, texel.a);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
