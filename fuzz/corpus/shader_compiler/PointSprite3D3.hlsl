// A billboard grown from one point in 3D: a quad value0 wide and value1
// high centred on the point in the model's plane z = 0, taken to clip space
// by worldViewProjection; the texture's top is towards +y.
// Draws come as a four-vertex triangle strip, that is two triangles: only
// the first one emits the quad.

cbuffer CB_GEOMETRY_POINT_SPRITE_3D : register(b0)
{
    float4x4 worldViewProjection : packoffset(c0);
    float    value0              : packoffset(c4.x);
    float    value1              : packoffset(c5.x);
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
    float2 half = float2(value0, value1) * 0.5f;
    const float2 corners[4] = { float2(-1.0f, 1.0f), float2(-1.0f, -1.0f), float2(1.0f, 1.0f), float2(1.0f, -1.0f) };
    const float2 texcoords[4] = { float2(0.0f, 0.0f), float2(0.0f, 1.0f), float2(1.0f, 0.0f), float2(1.0f, 1.0f) };
    [unroll]
    for (int i = 0; i < 4; ++i) {
        float3 position = input[0].position.xyz + float3(corners[i] * half, 0.0f);
        GS_OUTPUT output;
        output.position = mul(float4(position, 1.0f), worldViewProjection);
        output.texcoord = texcoords[i];
        stream.Append(output);
    }
    stream.RestartStrip();
}
