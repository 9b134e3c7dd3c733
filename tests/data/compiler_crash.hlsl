float4 PS(float4 p : SV_Position) : SV_Target { float4 a = {p, {}} ; return a; }
