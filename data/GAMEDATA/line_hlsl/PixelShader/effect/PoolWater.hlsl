// The water picture with a moving surface: the top edge of the water waves
// with the scroll phase, and the water glows more the fuller the pool.
//   value0: scroll phase, 0.00 to 0.99, repeating
//   value1: fill level (0 empty, 1 and above full)

cbuffer CB_PIXEL_2PARAM : register(b0)
{
    float scroll : packoffset(c0.x);
    float level  : packoffset(c1.x);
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

static const float TWO_PI = 6.2831853f;

PS_OUTPUT PS(PS_INPUT input)
{
    float2 uv = input.texcoord;
    float angle = scroll * TWO_PI;
    float surface = 0.03f + 0.015f * sin(uv.x * 2.0f * TWO_PI + angle) + 0.008f * sin(uv.x * 5.0f * TWO_PI - angle * 2.0f);
    if (uv.y < surface)
        discard;

    // The picture drifts sideways with the phase; the sampler wraps.
    float4 texel = waterTexture.Sample(waterSampler, float2(uv.x + scroll, uv.y));
    float glow = 0.6f + 0.4f * saturate(level);
    float crest = saturate(1.0f - (uv.y - surface) * 30.0f) * 0.35f;
    float4 colour = float4(saturate(texel.rgb * glow + crest), texel.a);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
