// The orange haze of stage 3 over the picture drawn so far, thicker toward
// one edge of the screen.
//   color: rgb the haze colour, a its strength (0..0.99)
//   alpha: slope of the haze across the screen: negative is thicker toward
//          the top, positive toward the bottom, 0 even

cbuffer CB_PIXEL_COLOR_ALPHA : register(b0)
{
    float4 color : packoffset(c0);
    float  slope : packoffset(c1.x);
};

Texture2D    sceneTexture : register(t0);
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

PS_OUTPUT PS(PS_INPUT input)
{
    float3 scene = sceneTexture.Sample(sceneSampler, input.texcoord).rgb;
    float shape = saturate(1.0f + slope * (input.texcoord.y - 0.5f));
    float amount = saturate(color.a) * shape * 0.55f;
    // The haze both tints and lightens, as light scattered in the air does.
    float3 hazed = lerp(scene, scene * 0.5f + color.rgb, amount);
    PS_OUTPUT output;
    output.target0 = float4(saturate(hazed), 1.0f);
    output.target1 = output.target0;
    return output;
}
