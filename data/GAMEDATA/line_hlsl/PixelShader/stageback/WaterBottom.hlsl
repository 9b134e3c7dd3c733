// The bed of the stage-1 stream, made without a texture: a deep green-blue
// ground with moving caustics that drift down the field with the current.
// The quad covers the shooting field; its texture coordinates are shares of
// the whole screen.
//   alpha slot: the time, one step every three frames

cbuffer CB_PIXEL_ALPHA : register(b0)
{
    float time;
};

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

static const float3 DEEP    = float3(0.04f, 0.16f, 0.20f);
static const float3 SHALLOW = float3(0.10f, 0.32f, 0.33f);
static const float3 LIGHT   = float3(0.55f, 0.80f, 0.75f);

float caustic(float2 p, float t)
{
    float a = sin(p.x + sin(p.y * 0.8f + t * 0.07f));
    float b = sin(p.y * 1.1f + sin(p.x * 0.9f - t * 0.05f));
    return a * b;
}

PS_OUTPUT PS(PS_INPUT input)
{
    // Logical pixels of the field, in units of the pattern.
    float2 p = input.texcoord * float2(640.0f, 480.0f) / 24.0f;
    // The pattern moves down the screen with the current; the time wraps
    // long before single precision runs short.
    float t = fmod(time, 9000.0f);
    p.y -= t * 0.05f;

    float light = caustic(p, t) + 0.6f * caustic(p * 1.7f + 3.1f, t * 1.3f);
    light = pow(saturate(light * 0.5f + 0.25f), 3.0f);
    float depth = 0.5f + 0.5f * sin(p.x * 0.21f + 1.3f) * cos(p.y * 0.17f);
    float3 colour = lerp(DEEP, SHALLOW, depth) + LIGHT * light * 0.35f;

    PS_OUTPUT output;
    output.target0 = float4(saturate(colour), 1.0f);
    output.target1 = output.target0;
    return output;
}
