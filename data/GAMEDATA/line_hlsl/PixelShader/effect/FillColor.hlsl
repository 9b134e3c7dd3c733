// A colour laid over the picture: the second target mixed toward the colour
// by the alpha (1 covers it completely). Drawn into a single view.
//   color: rgb the colour, a the share of the colour

cbuffer CB_PIXEL_COLOR : register(b0)
{
    float4 color;
};

Texture2D    sceneTexture : register(t0);
SamplerState sceneSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

float4 PS(PS_INPUT input) : SV_Target0
{
    float3 scene = sceneTexture.Sample(sceneSampler, input.texcoord).rgb;
    return float4(lerp(scene, color.rgb, saturate(color.a)), 1.0f);
}
