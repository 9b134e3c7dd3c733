// Softens the visible drop field with a 3 x 3 blur, so that the normals made
// from it have no steps. The water height stays in red.

Texture2D    fieldTexture : register(t0);
SamplerState fieldSampler : register(s0);

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

static const float WEIGHTS[3] = { 0.25f, 0.5f, 0.25f };

float4 PS(PS_INPUT input) : SV_Target0
{
    float width;
    float height;
    fieldTexture.GetDimensions(width, height);
    float2 texel = float2(1.0f / width, 1.0f / height) * 1.5f;
    float sum = 0.0f;
    [unroll]
    for (int y = 0; y < 3; ++y) {
        [unroll]
        for (int x = 0; x < 3; ++x)
            sum += fieldTexture.Sample(fieldSampler, input.texcoord + float2(x - 1, y - 1) * texel).r * WEIGHTS[x] * WEIGHTS[y];
    }
    return float4(sum, 0.0f, 0.0f, 1.0f);
}
