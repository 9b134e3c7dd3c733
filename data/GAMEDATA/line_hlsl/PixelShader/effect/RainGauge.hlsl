// Contents of the rain gauge: the water texture filled up from the bottom to
// the fill level, with a small wave running along the surface and the water
// drifting slowly upward. The pass blends with "ADD".
//   value0: fill level, 0 (empty) to 1 (full)
//   value1: frame count

cbuffer CB_PIXEL_2PARAM : register(b0)
{
    float level : packoffset(c0.x);
    float frame : packoffset(c1.x);
};

Texture2D    waterTexture : register(t0);
SamplerState waterSampler : register(s0);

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
    float height = 1.0f - input.texcoord.y;  // 0 at the bottom of the gauge
    float wave = sin(input.texcoord.x * 12.566f + frame * 0.12f) * 0.008f * saturate(level * 20.0f);
    float surface = saturate(level) + wave;
    if (level <= 0.0f || height > surface)
        discard;

    float2 uv = float2(input.texcoord.x, frac(input.texcoord.y + frame * 0.002f));
    float4 texel = waterTexture.Sample(waterSampler, uv);
    // A brighter band just under the surface.
    float shine = saturate(1.0f - (surface - height) * 40.0f) * 0.5f;
    float4 colour = float4(texel.rgb + shine, texel.a);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
