// The surface of the stage-1 stream: a half-clear water layer that mirrors
// the clouds drawn into its texture, rippled, with a faint glitter. Models
// above the water cover it through the depth test.
//   alpha slot: the phase in radians (one degree a frame)

cbuffer CB_PIXEL_ALPHA : register(b0)
{
    float phase;
};

Texture2D    cloudTexture : register(t0);
SamplerState cloudSampler : register(s0);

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

static const float3 WATER = float3(0.12f, 0.30f, 0.38f);

PS_OUTPUT PS(PS_INPUT input)
{
    float2 uv = input.texcoord;
    float2 ripple = float2(sin(uv.y * 30.0f + phase * 3.0f), cos(uv.x * 24.0f + phase * 2.0f)) * 0.004f;
    // The quad's v runs up the screen while the texture's rows run down it:
    // reading with the quad's own coordinates mirrors the clouds.
    float4 cloud = cloudTexture.Sample(cloudSampler, uv + ripple);
    float glitter = pow(saturate(sin(uv.x * 60.0f + phase * 2.0f) * sin(uv.y * 50.0f - phase * 1.5f)), 8.0f) * 0.15f;
    float3 rgb = lerp(WATER, cloud.rgb, cloud.a * 0.6f) + glitter;
    float4 colour = float4(saturate(rgb), saturate(0.3f + cloud.a * 0.4f + glitter));
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
