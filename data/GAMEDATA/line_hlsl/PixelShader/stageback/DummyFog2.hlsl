// The white mist of stage 3 over the picture drawn so far, in slow wisps.
// While the mist clears both its strength and its wisps fade. The veil is
// the mist colour at half its brightness, so that the lasers and bullets
// added onto it keep their colours instead of washing out to white.
//   color: rgb the mist colour, a its strength
//   alpha: how much the mist gathers into wisps (1 full wisps, 0 an even veil)

cbuffer CB_PIXEL_COLOR_ALPHA : register(b0)
{
    float4 color : packoffset(c0);
    float  wisps : packoffset(c1.x);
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
    float2 uv = input.texcoord;
    float3 scene = sceneTexture.Sample(sceneSampler, uv).rgb;
    float pattern = 0.5f + 0.5f * sin(uv.x * 9.0f + uv.y * 5.0f) * sin(uv.y * 7.0f - uv.x * 3.0f);
    float shape = lerp(1.0f, 0.4f + 0.6f * pattern, saturate(wisps));
    float amount = saturate(color.a * shape);
    PS_OUTPUT output;
    output.target0 = float4(lerp(scene, color.rgb * 0.5f, amount), 1.0f);
    output.target1 = output.target0;
    return output;
}
