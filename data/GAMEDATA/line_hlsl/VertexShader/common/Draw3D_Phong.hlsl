// Lit models with highlights: world-space normal and the direction from
// the surface to the camera, for the pixel shader's specular term.

cbuffer CB_BOTH_PHONG_CAMERA : register(b0)
{
    float4 cameraPosition;
};

cbuffer CB_VERTEX_3D_WORLD : register(b1)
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
    float3 toEye    : TEXCOORD1;
};

VS_OUTPUT VS(VS_INPUT input)
{
    VS_OUTPUT output;
    float4 worldPosition = mul(float4(input.position, 1.0f), world);
    output.position = mul(float4(input.position, 1.0f), worldViewProjection);
    output.texcoord = input.texcoord;
    output.normal = normalize(mul(input.normal, (float3x3)world));
    output.toEye = cameraPosition.xyz - worldPosition.xyz;
    return output;
}
