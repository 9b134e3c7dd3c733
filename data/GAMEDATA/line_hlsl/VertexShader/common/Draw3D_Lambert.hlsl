// Lit models, diffuse only: the normal goes to the pixel shader in world
// space. The material buffer (b1) is bound here too but only the pixel
// shader reads it.

cbuffer CB_VERTEX_3D_WORLD : register(b0)
{
    float4x4 world;
    float4x4 worldViewProjection;
};

struct VS_INPUT
{
    float3 position : POSITION;
    float2 texcoord : TEXCOORD0;
    float3 normal   : NORMAL;
};

struct VS_OUTPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
    float3 normal   : NORMAL;
};

VS_OUTPUT VS(VS_INPUT input)
{
    VS_OUTPUT output;
    output.position = mul(float4(input.position, 1.0f), worldViewProjection);
    output.texcoord = input.texcoord;
    output.normal = normalize(mul(input.normal, (float3x3)world));
    return output;
}
