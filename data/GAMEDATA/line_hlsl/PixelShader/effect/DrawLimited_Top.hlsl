// Wipe: only the bottom share of the sprite, from the limit down to its
// bottom edge (the top edge of what is drawn moves with the limit).
// The limit arrives in the alpha slot of CB_PIXEL_ALPHA, in texture
// coordinates across the sprite; texels outside it are discarded, so they
// leave no mark in the stencil either. The rest is the texture as it is.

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
    if (input.texcoord.y < limit)
        discard;
    float4 colour = spriteTexture.Sample(spriteSampler, input.texcoord);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
