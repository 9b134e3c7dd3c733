// The rain gauge's contents: the water texture filled from the bottom up to
// the fill level (value0, 0 to 1), its surface rippling with the frame
// count (value1).

cbuffer CB_PIXEL_2PARAM : register(b0)
{
    float level : packoffset(c0.x);
    float time  : packoffset(c1.x);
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
    float surface = 1.0f - saturate(level);
    if (level > 0.0f && level < 1.0f)
        surface += 0.008f * sin(input.texcoord.x * 12.0f + time * 0.12f);
    clip(input.texcoord.y - surface);
    float4 texel = spriteTexture.Sample(spriteSampler, input.texcoord);
    // A lighter band just under the surface.
    float glint = saturate(1.0f - (input.texcoord.y - surface) * 40.0f) * 0.35f;
    float4 colour = float4(saturate(texel.rgb + glint), texel.a);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
