// Bump-mapped ground with parallax. The height map (t1) holds the surface
// normal in rgb (0..1 for -1..1) and the height in alpha; the texture
// coordinates are shifted along the eye direction by the height before the
// ground texture (t0) is read.
//   material: value0 scales the ambient colour, value1 the diffuse colour,
//             value2 the specular colour, value3 is the specular power and
//             value4 the alpha of the result

cbuffer CB_PIXEL_PHONG_MATERIAL : register(b0)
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

Texture2D    groundTexture : register(t0);
Texture2D    heightMap     : register(t1);
SamplerState groundSampler : register(s0);

static const float PARALLAX_SCALE = 0.02f;

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
    float3 toLight  : TEXCOORD1;
    float3 toEye    : TEXCOORD2;
};

struct PS_OUTPUT
{
    float4 target0 : SV_Target0;
    float4 target1 : SV_Target1;
};

PS_OUTPUT PS(PS_INPUT input)
{
    float3 toEye = normalize(input.toEye);
    float height = heightMap.Sample(groundSampler, input.texcoord).a;
    float2 texcoord = input.texcoord + toEye.xy * (height - 0.5f) * PARALLAX_SCALE;

    float4 bump = heightMap.Sample(groundSampler, texcoord);
    float3 n = bump.rgb * 2.0f - 1.0f;
    n = dot(n, n) > 1e-6f ? normalize(n) : float3(0.0f, 0.0f, 1.0f);
    float3 toLight = normalize(input.toLight);

    float4 texel = groundTexture.Sample(groundSampler, texcoord);
    float lambert = saturate(dot(n, toLight));
    float highlight = 0.0f;
    if (value2 > 0.0f && lambert > 0.0f)
        highlight = pow(saturate(dot(reflect(-toLight, n), toEye)), max(value3, 1.0f));
    float3 light = ambient.rgb * value0 + diffuse.rgb * value1 * lambert;
    float4 colour = float4(saturate(texel.rgb * light + specular.rgb * value2 * highlight), texel.a * value4);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
