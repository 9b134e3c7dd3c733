// Bump-mapped ground: the light and the eye are carried into the tangent
// space of each vertex, where the pixel shader reads the height map.
//   vector0: camera position in world space
//   vector1: direction the light travels, in world space

cbuffer CB_VERTEX_BUMP : register(b0)
{
    float4 vector0;
    float4 vector1;
};

// worldInverse arrives untransposed, so mul(worldInverse, v) takes a world
// vector v back into the model's space.
cbuffer CB_VERTEX_3D_WORLD_INV : register(b1)
{
    float4x4 world;
    float4x4 worldInverse;
    float4x4 worldViewProjection;
};

struct VS_INPUT
{
    float3 position : POSITION;
    float2 texcoord : TEXCOORD0;
    float3 normal   : NORMAL;
    float3 tangent  : TANGENT;
};

struct VS_OUTPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
    float3 toLight  : TEXCOORD1;
    float3 toEye    : TEXCOORD2;
};

VS_OUTPUT VS(VS_INPUT input)
{
    VS_OUTPUT output;
    output.position = mul(float4(input.position, 1.0f), worldViewProjection);
    output.texcoord = input.texcoord;

    float3 eye = mul(worldInverse, float4(vector0.xyz, 1.0f)).xyz;
    float3 light = mul(worldInverse, float4(-vector1.xyz, 0.0f)).xyz;

    float3 n = normalize(input.normal);
    float3 t = input.tangent - n * dot(n, input.tangent);
    t = dot(t, t) > 1e-8f ? normalize(t) : float3(1.0f, 0.0f, 0.0f);
    float3 b = cross(n, t);
    float3x3 toTangent = float3x3(t, b, n);

    output.toLight = mul(toTangent, light);
    output.toEye = mul(toTangent, eye - input.position);
    return output;
}
