// The texture as it is.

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
    float4 colour = texel;
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
