// The picture drawn so far, seen through the water drops on the screen: each
// drop bends the picture by its normal and catches a small highlight. Where
// the screen is dry the picture is drawn as it is.
//   t0: the picture   t1: normal map (rgb normal, alpha height)
//   alpha: strength of the bending

cbuffer CB_PIXEL_ALPHA : register(b0)
{
    float strength;
};

Texture2D    sceneTexture : register(t0);
Texture2D    normalMap    : register(t1);
SamplerState sceneSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

// Both targets of a view pair receive the same colour.
struct PS_OUTPUT
{
    float4 target0 : SV_Target0;
    float4 target1 : SV_Target1;
};

static const float  BEND  = 0.2f;
static const float3 LIGHT = float3(-0.37f, -0.56f, 0.74f);  // towards the light, upper left

PS_OUTPUT PS(PS_INPUT input)
{
    float4 bump = normalMap.Sample(sceneSampler, input.texcoord);
    float3 normal = bump.rgb * 2.0f - 1.0f;
    float wet = saturate(bump.a * 4.0f);
    float3 scene = sceneTexture.Sample(sceneSampler, input.texcoord - normal.xy * strength * BEND).rgb;
    float highlight = pow(saturate(dot(normalize(normal + float3(0.0f, 0.0f, 1e-4f)), LIGHT)), 24.0f) * wet;
    float3 colour = scene * (1.0f - 0.15f * wet) + highlight * 0.6f;
    PS_OUTPUT output;
    output.target0 = float4(saturate(colour), 1.0f);
    output.target1 = output.target0;
    return output;
}
