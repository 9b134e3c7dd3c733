// The texture as it is, into a single render target: a copy pass into one
// view; with a view pair bound the second target keeps its pixels.

Texture2D    spriteTexture : register(t0);
SamplerState spriteSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

float4 PS(PS_INPUT input) : SV_Target0
{
    return spriteTexture.Sample(spriteSampler, input.texcoord);
}
