// The ring of a burst water balloon: a band around the growing circle pushes
// the picture outward (or inward) and shines a little; the push fades with
// the intensity. Away from the band the picture is copied as it is.
//   center:   centre of the circle in back-buffer pixels
//   value0:   radius of the circle, in screen heights
//   value1:   intensity, 1 falling toward 0
//   intValue: 1 pushes outward, -1 inward

cbuffer CB_PIXEL_CIRCLE : register(b0)
{
    float2 center       : packoffset(c0);
    float  value0       : packoffset(c1.x);
    float  value1       : packoffset(c2.x);
    float  screenWidth  : packoffset(c3.x);
    float  screenHeight : packoffset(c4.x);
    float  intBits      : packoffset(c5.x);  // an int32: read it back with asint
};

Texture2D    sceneTexture : register(t0);
SamplerState sceneSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

static const float BAND = 24.0f;  // half width of the band, in logical pixels
static const float PUSH = 8.0f;   // largest push, in logical pixels

float4 PS(PS_INPUT input) : SV_Target0
{
    const int intValue = asint(intBits);
    float2 screen = float2(screenWidth, screenHeight);
    float scale = screenHeight / 480.0f;
    float2 fromCentre = input.texcoord * screen - center;
    float distance = length(fromCentre);
    float radius = value0 * screenHeight;
    float band = saturate(1.0f - abs(distance - radius) / (BAND * scale));
    float intensity = saturate(value1);
    float direction = intValue < 0 ? -1.0f : 1.0f;

    float2 uv = input.texcoord;
    if (distance > 0.5f)
        uv -= fromCentre / distance * band * band * intensity * PUSH * scale * direction / screen;
    float3 colour = sceneTexture.Sample(sceneSampler, uv).rgb;
    colour += float3(0.05f, 0.12f, 0.18f) * band * intensity;
    return float4(saturate(colour), 1.0f);
}
