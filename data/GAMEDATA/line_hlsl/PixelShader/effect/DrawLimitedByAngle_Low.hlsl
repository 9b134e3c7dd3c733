// A sweep: the part of the sprite whose direction from its bottom-left
// corner lies below the angle `limit` (radians, 0 along the bottom edge,
// pi/2 along the left edge).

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
    float angle = atan2(1.0f - input.texcoord.y, input.texcoord.x);
    clip(limit - angle);
    float4 colour = spriteTexture.Sample(spriteSampler, input.texcoord);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
