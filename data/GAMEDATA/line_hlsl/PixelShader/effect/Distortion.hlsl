// The air around a boss: within a circle around the centre the picture
// ripples in rings that run outward; the ripple fades toward the circle's
// edge, and outside it the picture is copied as it is.
//   value0: phase in radians (one degree a frame)
//   value1: strength of the ripple
//   value2: wavelength of the rings, in logical pixels
//   vector: centre in back-buffer pixels

cbuffer CB_PIXEL_DISTORTION : register(b0)
{
    float  phase        : packoffset(c0.x);
    float  strength     : packoffset(c1.x);
    float  wavelength   : packoffset(c2.x);
    float2 center       : packoffset(c3);
    float  screenWidth  : packoffset(c4.x);
    float  screenHeight : packoffset(c5.x);
};

Texture2D    sceneTexture : register(t0);
SamplerState sceneSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

static const float RADIUS = 128.0f;  // reach of the ripple, in logical pixels
static const float SHIFT  = 12.0f;   // largest shift at strength 1, in logical pixels

float4 PS(PS_INPUT input) : SV_Target0
{
    float2 screen = float2(screenWidth, screenHeight);
    float scale = screenHeight / 480.0f;  // back-buffer pixels per logical pixel
    float2 fromCentre = input.texcoord * screen - center;
    float distance = length(fromCentre);
    float reach = RADIUS * scale;
    float2 uv = input.texcoord;
    if (distance < reach && distance > 0.5f) {
        float falloff = 1.0f - distance / reach;
        float wave = sin(distance / (max(wavelength, 1.0f) * scale) * 6.2831853f - phase * 6.0f);
        float2 shift = fromCentre / distance * wave * strength * SHIFT * scale * falloff * falloff;
        uv += shift / screen;
    }
    return float4(sceneTexture.Sample(sceneSampler, uv).rgb, 1.0f);
}
