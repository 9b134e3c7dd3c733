// A glow: the picture smeared towards the centre of the screen, its
// strength scaled by `alpha`.

cbuffer CB_PIXEL_ALPHA : register(b0)
{
    float alpha;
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

static const int TAPS = 12;

PS_OUTPUT PS(PS_INPUT input)
{
    float2 towardCentre = float2(0.5f, 0.5f) - input.texcoord;
    float3 sum = float3(0.0f, 0.0f, 0.0f);
    [unroll]
    for (int i = 0; i < TAPS; ++i) {
        float2 uv = input.texcoord + towardCentre * (0.012f * i);
        sum += spriteTexture.Sample(spriteSampler, uv).rgb;
    }
    float3 glow = sum / TAPS;
    float4 colour = float4(glow, 0.5f * saturate(alpha));
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
