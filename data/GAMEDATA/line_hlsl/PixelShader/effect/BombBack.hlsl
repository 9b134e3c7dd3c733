// Background of a bomb: a circle grows around the bomb's centre, and inside
// it the picture of the field takes the bombing character's colours; a
// bright ring runs along its edge. Outside the circle the picture is copied.
//   center:   centre of the circle in back-buffer pixels
//   value0:   size of the circle (grows with the square of the bomb's age)
//   value1:   strength, 1 falling to 0 as the bomb ends
//   intValue: the character: 0 Ferrin, 1 Halde, 2 Pomelin, -1 none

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

static const float RADIUS_PER_UNIT = 0.06f;  // radius per unit of size, in screen heights
static const float3 LUMA = float3(0.299f, 0.587f, 0.114f);

float4 PS(PS_INPUT input) : SV_Target0
{
    const int intValue = asint(intBits);
    float2 screen = float2(screenWidth, screenHeight);
    float2 pixel = input.texcoord * screen;
    float radius = max(value0, 0.0f) * RADIUS_PER_UNIT * screenHeight;
    float2 fromCentre = pixel - center;
    float distance = length(fromCentre);
    float3 scene = sceneTexture.Sample(sceneSampler, input.texcoord).rgb;
    if (radius <= 0.0f)
        return float4(scene, 1.0f);

    float inside = saturate((radius - distance) / (4.0f * screenHeight / 480.0f));
    float depth = saturate(distance / radius);  // 0 at the centre, 1 on the edge
    float3 coloured;
    if (intValue == 0) {
        // Ferrin: warm gold, brightest at the centre.
        coloured = scene * float3(1.25f, 1.0f, 0.6f) + float3(0.12f, 0.08f, 0.0f) * (1.0f - depth);
    } else if (intValue == 1) {
        // Halde: the field in cold blue tones.
        float luma = dot(scene, LUMA);
        coloured = float3(luma * 0.55f, luma * 0.85f, luma * 1.3f + 0.08f);
    } else if (intValue == 2) {
        // Pomelin: the field twisted around the centre, tinted pink.
        float turn = (1.0f - depth) * 0.6f;
        float s = sin(turn);
        float c = cos(turn);
        float2 twisted = center + float2(fromCentre.x * c - fromCentre.y * s, fromCentre.x * s + fromCentre.y * c);
        coloured = sceneTexture.Sample(sceneSampler, twisted / screen).rgb * float3(1.2f, 0.85f, 1.05f) + float3(0.1f, 0.0f, 0.05f);
    } else {
        coloured = dot(scene, LUMA).xxx;
    }
    float ring = saturate(1.0f - abs(distance - radius) / (3.0f * screenHeight / 480.0f)) * 0.6f;
    float3 colour = lerp(scene, saturate(coloured), inside * saturate(value1)) + ring * saturate(value1);
    return float4(saturate(colour), 1.0f);
}
