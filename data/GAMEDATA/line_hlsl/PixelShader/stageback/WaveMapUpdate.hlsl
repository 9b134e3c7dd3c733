// One step of the water waves of the stage-3 ground: a height field under
// the wave equation, with a small damping, and one random disturbance per
// step.
// The field is stored so that a cleared target (0, 0, 0, 1) is calm water:
// the height is red minus green, the height of the step before is blue
// minus (1 - alpha); each value lies in -1..1.
//   color.x, color.y: distance to the neighbours in texture coordinates
//   color.z, color.w: where the disturbance falls, in texture coordinates
//   alpha:            the disturbance, -0.5..0.5

cbuffer CB_PIXEL_COLOR_ALPHA : register(b0)
{
    float4 color : packoffset(c0);
    float  alpha : packoffset(c1.x);
};

Texture2D    waveTexture : register(t0);
SamplerState waveSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

static const float DAMPING = 0.985f;
static const float DROP_RADIUS = 6.0f;  // reach of the disturbance, in field steps

float heightOf(float4 texel)
{
    return texel.r - texel.g;
}

float4 PS(PS_INPUT input) : SV_Target0
{
    float2 uv = input.texcoord;
    float2 spacing = color.xy;
    float4 here = waveTexture.Sample(waveSampler, uv);
    float height = heightOf(here);
    float previous = here.b - (1.0f - here.a);
    float neighbours = heightOf(waveTexture.Sample(waveSampler, uv + float2(spacing.x, 0.0f)))
                     + heightOf(waveTexture.Sample(waveSampler, uv - float2(spacing.x, 0.0f)))
                     + heightOf(waveTexture.Sample(waveSampler, uv + float2(0.0f, spacing.y)))
                     + heightOf(waveTexture.Sample(waveSampler, uv - float2(0.0f, spacing.y)));
    float next = (neighbours * 0.5f - previous) * DAMPING;

    float distance = length((uv - color.zw) / spacing);
    next += alpha * saturate(1.0f - distance / DROP_RADIUS);
    next = clamp(next, -1.0f, 1.0f);

    return float4(max(next, 0.0f), max(-next, 0.0f), max(height, 0.0f), 1.0f - max(-height, 0.0f));
}
