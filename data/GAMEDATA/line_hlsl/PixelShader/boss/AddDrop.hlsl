// Splashes one water drop onto the drop field. Only the drop's disc is
// written: every other pixel is discarded, so the field keeps what it held.
// The drop field keeps the water height in red (0 dry, 1 deepest).
//   color.x, color.y: two random numbers (0.10..0.49 and 0.00..0.49) that
//                     place and size the drop
//   color.z, color.w: one logical pixel in texture coordinates (1/640, 1/480)

cbuffer CB_PIXEL_COLOR : register(b0)
{
    float4 color;
};

struct PS_INPUT
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
};

float4 PS(PS_INPUT input) : SV_Target0
{
    // The first number spreads the drops across the screen, the second down it.
    float2 centre = float2((color.x - 0.10f) / 0.40f, color.y * 2.0f);
    float radius = 3.0f + 9.0f * frac((color.x + color.y) * 37.0f);  // logical pixels
    float2 offset = (input.texcoord - centre) / color.zw;
    float distance = length(offset);
    if (distance > radius)
        discard;
    float height = sqrt(saturate(1.0f - (distance * distance) / (radius * radius)));
    return float4(height, 0.0f, 0.0f, 1.0f);
}
