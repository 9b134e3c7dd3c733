// A window across the sprite: only the texels whose horizontal texture
// coordinate lies between the two limits are drawn. Moving both limits
// together runs the image through a still window.
//   value0: left limit, value1: right limit (texture coordinates)

cbuffer CB_PIXEL_2PARAM : register(b0)
{
    float left  : packoffset(c0.x);
    float right : packoffset(c1.x);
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
    if (input.texcoord.x < left || input.texcoord.x >= right)
        discard;
    float4 colour = spriteTexture.Sample(spriteSampler, input.texcoord);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
