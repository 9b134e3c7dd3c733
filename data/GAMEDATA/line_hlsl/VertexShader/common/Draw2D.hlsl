// Sprites: a quad in back-buffer pixels, moved into place by its world
// matrix and mapped onto the whole render target (pixel (0, 0) is the
// top-left corner).

cbuffer CB_VERTEX_2D : register(b0)
{
    float4x4 world        : packoffset(c0);
    float    screenWidth  : packoffset(c4.x);
    float    screenHeight : packoffset(c5.x);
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
    float4 pixel = mul(float4(input.position, 1.0f), world);
    output.position = float4(pixel.x / screenWidth * 2.0f - 1.0f,
                             1.0f - pixel.y / screenHeight * 2.0f,
                             pixel.z, 1.0f);
    output.texcoord = input.texcoord;
    return output;
}
