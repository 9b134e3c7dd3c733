// The stage-2 ground under an even fog whose thickness swings slowly.
//   color: rgb the fog colour, a the fog thickness (about 0.9 to 1.9)
//   alpha: opacity of the fogged ground

cbuffer CB_PIXEL_COLOR_ALPHA : register(b0)
{
    float4 color : packoffset(c0);
    float  alpha : packoffset(c1.x);
};

Texture2D    groundTexture : register(t0);
SamplerState groundSampler : register(s0);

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

static const float DENSITY = 0.4f;  // share of fog per unit of thickness

PS_OUTPUT PS(PS_INPUT input)
{
    float4 texel = groundTexture.Sample(groundSampler, input.texcoord);
    float fog = saturate(color.a * DENSITY);
    float4 colour = float4(lerp(texel.rgb, color.rgb, fog), texel.a * alpha);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
