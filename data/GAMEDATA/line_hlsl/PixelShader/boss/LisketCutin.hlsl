// Lisket's cut-in portrait: it wavers like a reflection in water while it
// arrives and leaves, tinted toward the colour by the same strength, and
// stands still and clear in between.
//   value0: alpha
//   value1: strength of the wavering (0.1 at the ends, 0 while it stands)
//   value2: frame count
//   color:  tint of the water

cbuffer CB_PIXEL_LIFE_GAUGE : register(b0)
{
    float  alpha    : packoffset(c0.x);
    float  strength : packoffset(c1.x);
    float  frame    : packoffset(c2.x);
    float3 color    : packoffset(c3);
};

Texture2D    portraitTexture : register(t0);
SamplerState portraitSampler : register(s0);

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
    float2 uv = input.texcoord;
    float2 waver;
    waver.x = sin(uv.y * 24.0f + frame * 0.2f);
    waver.y = 0.5f * cos(uv.x * 18.0f + frame * 0.15f);
    float4 texel = portraitTexture.Sample(portraitSampler, uv + waver * strength * 0.3f);
    float tint = saturate(strength * 8.0f);
    float3 rgb = lerp(texel.rgb, texel.rgb * color + color * 0.25f, tint);
    float4 colour = float4(saturate(rgb), texel.a * alpha);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
