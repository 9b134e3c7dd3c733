// A 2D sprite grown from one point: the quad of spriteWidth x spriteHeight
// logical pixels (scaled to the back buffer) with its top-left corner at
// the point, placed by the world matrix exactly like a sprite quad.
// Draws come as a four-vertex triangle strip, that is two triangles: only
// the first one emits the quad, so each draw shows the sprite once.

cbuffer CB_GEOMETRY_POINT_SPRITE_2D : register(b0)
{
    float4x4 world        : packoffset(c0);
    float    spriteWidth  : packoffset(c4.x);
    float    spriteHeight : packoffset(c5.x);
    float    screenWidth  : packoffset(c6.x);
    float    screenHeight : packoffset(c7.x);
};

struct GS_INPUT
{
    float4 position : SV_POSITION;
};

struct GS_OUTPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

[maxvertexcount(4)]
void GS(triangle GS_INPUT input[3], uint primitive : SV_PrimitiveID, inout TriangleStream<GS_OUTPUT> stream)
{
    if (primitive != 0)
        return;
    float2 size = float2(spriteWidth * screenWidth / 640.0f, spriteHeight * screenHeight / 480.0f);
    const float2 corners[4] = { float2(0.0f, 0.0f), float2(0.0f, 1.0f), float2(1.0f, 0.0f), float2(1.0f, 1.0f) };
    [unroll]
    for (int i = 0; i < 4; ++i) {
        float4 pixel = mul(float4(input[0].position.xy + corners[i] * size, input[0].position.z, 1.0f), world);
        GS_OUTPUT output;
        output.position = float4(pixel.x / screenWidth * 2.0f - 1.0f, 1.0f - pixel.y / screenHeight * 2.0f, pixel.z, 1.0f);
        output.texcoord = corners[i];
        stream.Append(output);
    }
    stream.RestartStrip();
}
