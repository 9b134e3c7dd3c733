// A shader with a syntax error: the compiler must report it.
float4 VS(float3 position : POSITION) : SV_POSITION
{
    return float4(position, 1.0)
}

float4 PS() : SV_TARGET
{
    return float4(1.0, 1.0, 1.0, 1.0) +;
}
