// Sprite shaders for the graphics tests: a textured quad, and a geometry
// stage that passes each point on as one triangle.
Texture2D spriteTexture : register(t0);
SamplerState spriteSampler : register(s0);

struct VS_IN {
    float3 position : POSITION;
    float2 texcoord : TEXCOORD;
};

struct PS_IN {
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD;
};

PS_IN VS(VS_IN input)
{
    PS_IN output;
    output.position = float4(input.position, 1.0);
    output.texcoord = input.texcoord;
    return output;
}

[maxvertexcount(3)]
void GS(point PS_IN input[1], inout TriangleStream<PS_IN> stream)
{
    stream.Append(input[0]);
    stream.Append(input[0]);
    stream.Append(input[0]);
    stream.RestartStrip();
}

float4 PS(PS_IN input) : SV_TARGET
{
    return spriteTexture.Sample(spriteSampler, input.texcoord);
}
