// A boss's life bar: the bar texture shown from its left end up to the fill
// share, faded by an alpha.
//   value0: fill, 0 to 1 of the bar's length
//   value1: alpha

cbuffer CB_PIXEL_2PARAM : register(b0)
{
    float fill  : packoffset(c0.x);
    float alpha : packoffset(c1.x);
};

Texture2D    barTexture : register(t0);
SamplerState barSampler : register(s0);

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
    if (input.texcoord.x >= fill)
        discard;
    float4 texel = barTexture.Sample(barSampler, input.texcoord);
    float4 colour = float4(texel.rgb, texel.a * alpha);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
