// Textured quads and meshes in 3D: one matrix from the model to clip space.

cbuffer CB_VERTEX_3D : register(b0)
{
    float4x4 worldViewProjection;
};

struct VS_INPUT
{
    float3 position : POSITION;
    float2 texcoord : TEXCOORD0;
};

struct VS_OUTPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

VS_OUTPUT VS(VS_INPUT input)
{
    VS_OUTPUT output;
    output.position = mul(float4(input.position, 1.0f), worldViewProjection);
    output.texcoord = input.texcoord;
    return output;
}
