// The rain area over the screen picture: inside the band around the centre
// (color.y, a fraction of the screen width) and within the half width
// (color.x, the same fraction) the picture is bent by falling streaks and
// tinted blue; outside it passes unchanged. color.w is the animation phase
// (0 to 0.25).

cbuffer CB_PIXEL_COLOR : register(b0)
{
    float4 color : packoffset(c0);
};

Texture2D    screenTexture : register(t0);
SamplerState screenSampler : register(s0);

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
    float halfWidth = color.x;
    float centre = color.y;
    float phase = color.w;
    float2 uv = input.texcoord;
    float inside = step(abs(uv.x - centre), halfWidth) * step(0.0001f, halfWidth);
    // Streaks fall by the whole screen every quarter of the phase.
    float streak = sin(uv.x * 480.0f) * sin((uv.y - phase * 4.0f) * 37.0f);
    float2 bent = uv + inside * float2(streak * 0.004f, 0.0f);
    float4 texel = screenTexture.Sample(screenSampler, bent);
    float3 tinted = lerp(texel.rgb, texel.rgb * float3(0.75f, 0.9f, 1.15f) + float3(0.0f, 0.02f, 0.06f), inside);
    float4 colour = float4(saturate(tinted), 1.0f);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
