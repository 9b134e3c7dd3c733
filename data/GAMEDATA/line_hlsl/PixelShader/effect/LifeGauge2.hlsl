// A split life bar: the bar is shown from its left end up to the value; the
// part left of the split stands for what follows (the next spell card or the
// second attack) and is drawn in the segment colour.
//   value0: alpha
//   value1: shown length, 0 to 1 of the bar
//   value2: split, 0 to 1 of the bar
//   color:  colour of the segment left of the split

cbuffer CB_PIXEL_LIFE_GAUGE : register(b0)
{
    float  alpha : packoffset(c0.x);
    float  value : packoffset(c1.x);
    float  split : packoffset(c2.x);
    float3 color : packoffset(c3);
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
    if (input.texcoord.x >= value)
        discard;
    float4 texel = barTexture.Sample(barSampler, input.texcoord);
    float3 rgb = input.texcoord.x < split ? texel.rgb * color : texel.rgb;
    float4 colour = float4(rgb, texel.a * alpha);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
