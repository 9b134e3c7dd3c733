// Cut-out drawing: texels less than half opaque are discarded, so they
// leave no mark in the depth or stencil buffer either.
// The texture's own alpha decides the cut; the constant alpha fades what stays.

cbuffer CB_PIXEL_ALPHA : register(b0)
{
    float alpha;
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
    float4 texel = spriteTexture.Sample(spriteSampler, input.texcoord);
    clip(texel.a - 0.5f);
    float4 colour = float4(texel.rgb, texel.a * alpha);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
