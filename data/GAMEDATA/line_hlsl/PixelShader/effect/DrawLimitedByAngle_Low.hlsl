// Fan wipe, opening: only the part of the sprite below the angle is drawn.
// The angle (radians, 0 to pi/2) arrives in the alpha slot of CB_PIXEL_ALPHA.
// It is measured about the sprite's bottom-left corner, from the bottom edge
// (0) up to the left edge (pi/2), so the drawn part opens or closes like a fan.

cbuffer CB_PIXEL_ALPHA : register(b0)
{
    float angle;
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
    float texelAngle = atan2(1.0f - input.texcoord.y, max(input.texcoord.x, 1e-5f));
    if (texelAngle > angle)
        discard;
    float4 colour = spriteTexture.Sample(spriteSampler, input.texcoord);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
