// The sprite without the share `limit` of its height at its top: 1 draws
// nothing, 0 or less the whole sprite; what is left out marks no stencil.
// Falling from 1 to 0, it raises the sprite from its bottom edge.

cbuffer CB_PIXEL_ALPHA : register(b0)
{
    float limit;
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
    clip(input.texcoord.y - limit);
    float4 colour = spriteTexture.Sample(spriteSampler, input.texcoord);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
