// One inversion circle over the shooting field: inside the circle the
// picture is drawn with its colours inverted, outside it is copied as it is,
// with a thin bright rim on the edge. Each circle reads one target and writes
// the other, so overlapping circles invert each other back.
//   center: centre of the circle in back-buffer pixels
//   value0: size of the circle (grows with the square of its age)
//   value1: strength of the inversion, 0 to 1
//   intValue: negative inverts inside the circle, otherwise outside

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

// Both targets of a view pair receive the same colour.
struct PS_OUTPUT
{
    float4 target0 : SV_Target0;
    float4 target1 : SV_Target1;
};

static const float RADIUS_PER_UNIT = 0.06f;  // radius per unit of size, in screen heights

PS_OUTPUT PS(PS_INPUT input)
{
    const int intValue = asint(intBits);
    float3 scene = sceneTexture.Sample(sceneSampler, input.texcoord).rgb;
    // The quad's texture coordinates are shares of the whole screen.
    float2 pixel = input.texcoord * float2(screenWidth, screenHeight);
    float radius = max(value0, 0.0f) * RADIUS_PER_UNIT * screenHeight;
    float distance = length(pixel - center);

    float inside = distance < radius ? 1.0f : 0.0f;
    float inverted = intValue < 0 ? inside : 1.0f - inside;
    float3 colour = lerp(scene, 1.0f - scene, saturate(value1) * inverted);
    float rimWidth = 2.0f * screenHeight / 480.0f;
    colour += saturate(1.0f - abs(distance - radius) / rimWidth) * 0.5f * step(0.5f, radius);

    PS_OUTPUT output;
    output.target0 = float4(saturate(colour), 1.0f);
    output.target1 = output.target0;
    return output;
}
