// The blurred field behind the pause pages: a box filter over the screen
// picture whose reach grows with the strength in color.w (0 to about 0.13).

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
    uint width;
    uint height;
    screenTexture.GetDimensions(width, height);
    // Up to about four screen pixels between taps at full strength.
    float2 stepSize = color.w * 30.0f / float2(max(width, 1u), max(height, 1u));
    float3 sum = float3(0.0f, 0.0f, 0.0f);
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x)
            sum += screenTexture.Sample(screenSampler, input.texcoord + float2(x, y) * stepSize).rgb;
    }
    float4 colour = float4(sum / 25.0f, 1.0f);
    PS_OUTPUT output;
    output.target0 = colour;
    output.target1 = colour;
    return output;
}
