// Diffuse lighting by one directional light.
//   light: vector = direction the light travels, value = its strength
//   material: value0 scales the ambient colour, value1 the diffuse colour,
//             value2 is the alpha of the result

cbuffer CB_PIXEL_DIRECTIONAL_LIGHT : register(b0)
{
    float4 lightVector : packoffset(c0);
    float  lightValue  : packoffset(c1.x);
};

cbuffer CB_PIXEL_LAMBERT_MATERIAL : register(b1)
{
    float4 ambient : packoffset(c0);
    float  value0  : packoffset(c1.x);
    float4 diffuse : packoffset(c2);
    float  value1  : packoffset(c3.x);
    float  value2  : packoffset(c4.x);
};

Texture2D    materialTexture : register(t0);
SamplerState materialSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
    float3 normal   : NORMAL;
};

struct PS_OUTPUT
{
    float4 target0 : SV_Target0;
    float4 target1 : SV_Target1;
};

PS_OUTPUT PS(PS_INPUT input)
{
    float4 texel = materialTexture.Sample(materialSampler, input.texcoord);
    float lambert = saturate(dot(normalize(input.normal), -normalize(lightVector.xyz)));
    float3 light = ambient.rgb * value0 + diffuse.rgb * value1 * lightValue * lambert;
    float4 colour = float4(saturate(texel.rgb * light), texel.a * value2);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
