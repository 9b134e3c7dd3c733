// The rain area: inside a vertical band of the screen the picture turns
// cooler and brighter and rain streaks fall through it; outside the band the
// picture is copied unchanged (the pass redraws the whole screen).
//   color.x: half width of the band, as a share of the screen width
//   color.y: centre of the band, as a share of the screen width
//   color.w: fall phase, 0 to 0.25, repeating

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

static const float COLUMNS = 160.0f;  // streak columns across the screen
static const float EDGE    = 0.012f;  // soft edge of the band

float hash(float n)
{
    return frac(sin(n * 12.9898f) * 43758.5453f);
}

float4 PS(PS_INPUT input) : SV_Target0
{
    float2 uv = input.texcoord;
    float3 scene = sceneTexture.Sample(sceneSampler, uv).rgb;

    float halfWidth = color.x;
    float inside = saturate((halfWidth - abs(uv.x - color.y)) / EDGE);
    if (halfWidth <= 0.0f || inside <= 0.0f)
        return float4(scene, 1.0f);

    // Streaks: each column falls at a whole-number speed, so the pattern
    // repeats exactly when the phase wraps from 0.25 to 0.
    float column = floor(uv.x * COLUMNS);
    float seed = hash(column);
    float speed = 2.0f + floor(seed * 3.0f);
    float fall = frac(uv.y * 3.0f - color.w * 4.0f * speed + seed);
    float streak = (fall < 0.07f ? 1.0f - fall / 0.07f : 0.0f) * step(0.55f, hash(column + 37.0f));

    float3 wet = scene * float3(0.85f, 0.95f, 1.15f) + float3(0.02f, 0.05f, 0.09f);
    wet += streak * float3(0.35f, 0.45f, 0.55f);
    return float4(lerp(scene, saturate(wet), inside), 1.0f);
}
