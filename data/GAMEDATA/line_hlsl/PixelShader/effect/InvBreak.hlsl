// One inversion circle: inside a circle round `center` (back-buffer pixels)
// whose radius is `radius` screen widths, the picture is inverted by the
// share `strength`; outside it the picture is copied unchanged.

cbuffer CB_PIXEL_CIRCLE : register(b0)
{
    float2 center       : packoffset(c0.x);
    float  radius       : packoffset(c1.x);
    float  strength     : packoffset(c2.x);
    float  screenWidth  : packoffset(c3.x);
    float  screenHeight : packoffset(c4.x);
    // The integer at c5.x is not read.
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
    float2 uv = input.position.xy / float2(screenWidth, screenHeight);
    float3 picture = spriteTexture.Sample(spriteSampler, uv).rgb;
    float inside = step(distance(input.position.xy, center), radius * screenWidth);
    float4 colour = float4(lerp(picture, 1.0f - picture, inside * saturate(strength)), 1.0f);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
