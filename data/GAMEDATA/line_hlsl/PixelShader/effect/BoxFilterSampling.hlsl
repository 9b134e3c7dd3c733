// The pause blur: a 5 x 5 box filter over the field picture, whose spread,
// darkening and tint grow with the strength. Drawn into a single view.
//   color: rgb the tint, a the strength (0 to about 0.13)

cbuffer CB_PIXEL_COLOR : register(b0)
{
    float4 color;
};

Texture2D    sceneTexture : register(t0);
SamplerState sceneSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

static const float SPREAD = 0.03f;  // tap distance per unit of strength, in texture coordinates

float4 PS(PS_INPUT input) : SV_Target0
{
    float strength = saturate(color.a);
    float2 tap = float2(SPREAD * strength, SPREAD * strength * 4.0f / 3.0f);
    float3 sum = float3(0.0f, 0.0f, 0.0f);
    [unroll]
    for (int y = -2; y <= 2; ++y) {
        [unroll]
        for (int x = -2; x <= 2; ++x)
            sum += sceneTexture.Sample(sceneSampler, input.texcoord + float2(x, y) * tap).rgb;
    }
    float3 blurred = sum / 25.0f;
    float3 tinted = lerp(blurred, blurred * color.rgb, saturate(strength * 1.5f));
    return float4(tinted * (1.0f - strength), 1.0f);
}
