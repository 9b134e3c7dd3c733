// Diffuse and specular lighting by one directional light.
//   light: vector = direction the light travels, value = its strength
//   material: value0 scales the ambient colour, value1 the diffuse colour,
//             value2 the specular colour, value3 is the specular power and
//             value4 the alpha of the result

cbuffer CB_BOTH_PHONG_CAMERA : register(b0)
{
    float4 cameraPosition;
};

cbuffer CB_PIXEL_DIRECTIONAL_LIGHT : register(b1)
{
    float4 lightVector : packoffset(c0);
    float  lightValue  : packoffset(c1.x);
};

cbuffer CB_PIXEL_PHONG_MATERIAL : register(b2)
{
    float4 ambient  : packoffset(c0);
    float  value0   : packoffset(c1.x);
    float4 diffuse  : packoffset(c2);
    float  value1   : packoffset(c3.x);
    float4 specular : packoffset(c4);
    float  value2   : packoffset(c5.x);
    float  value3   : packoffset(c6.x);
    float  value4   : packoffset(c7.x);
};

Texture2D    materialTexture : register(t0);
SamplerState materialSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
    float3 normal   : NORMAL;
    float3 toEye    : TEXCOORD1;
};

struct PS_OUTPUT
{
    float4 target0 : SV_Target0;
    float4 target1 : SV_Target1;
};

PS_OUTPUT PS(PS_INPUT input)
{
    float4 texel = materialTexture.Sample(materialSampler, input.texcoord);
    float3 n = normalize(input.normal);
    float3 toLight = -normalize(lightVector.xyz);
    float3 toEye = normalize(input.toEye);
    float lambert = saturate(dot(n, toLight));
    float highlight = 0.0f;
    if (value2 > 0.0f && lambert > 0.0f)
        highlight = pow(saturate(dot(reflect(-toLight, n), toEye)), max(value3, 1.0f));
    float3 light = ambient.rgb * value0 + diffuse.rgb * value1 * lightValue * lambert;
    float3 shine = specular.rgb * value2 * lightValue * highlight;
    float4 colour = float4(saturate(texel.rgb * light + shine), texel.a * value4);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
