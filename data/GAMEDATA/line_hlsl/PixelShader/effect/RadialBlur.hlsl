// Glow of the title backdrop: the picture smeared outward from the centre of
// the screen, added on top of itself (the pass blends with "ADD").
//   alpha: strength of the glow, 0 to about 1

cbuffer CB_PIXEL_ALPHA : register(b0)
{
    float alpha;
};

Texture2D    sceneTexture : register(t0);
SamplerState sceneSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

static const int   TAPS   = 12;
static const float SPREAD = 0.18f;  // share of the way to the centre the smear reaches

float4 PS(PS_INPUT input) : SV_Target0
{
    float2 toCentre = float2(0.5f, 0.5f) - input.texcoord;
    float3 sum = float3(0.0f, 0.0f, 0.0f);
    float weightSum = 0.0f;
    [unroll]
    for (int i = 0; i < TAPS; ++i) {
        float t = (float)i / (float)TAPS;
        float weight = 1.0f - t;
        sum += sceneTexture.Sample(sceneSampler, input.texcoord + toCentre * t * SPREAD).rgb * weight;
        weightSum += weight;
    }
    float3 glow = sum / weightSum;
    // Only the bright parts glow.
    glow *= saturate(dot(glow, float3(0.299f, 0.587f, 0.114f)) * 1.5f - 0.2f);
    return float4(glow * 0.6f, saturate(alpha));
}
