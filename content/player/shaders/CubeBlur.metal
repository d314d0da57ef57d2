// The samples step along two axes at right angles to the texel direction.
struct CubeBlurValues
{
    float _Level;
    float _Texel;
    float _Scale;
    float _Radius;
};
fragment float4 fragmentMain(CubeFaceVertexOut in [[stage_in]], constant CubeBlurValues& values [[buffer(0)]],
                             texturecube<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    float3 n = normalize(in.direction);
    float3 helper = abs(n.y) < 0.999 ? float3(0.0, 1.0, 0.0) : float3(1.0, 0.0, 0.0);
    float3 u = normalize(cross(helper, n));
    float3 v = cross(n, u);
    float step = values._Texel * values._Scale;
    float4 sum = float4(0.0);
    float count = 0.0;
    for (int i = -3; i <= 3; ++i)
    {
        for (int j = -3; j <= 3; ++j)
        {
            if (abs(float(i)) > values._Radius || abs(float(j)) > values._Radius)
                continue;
            float3 d = n + (float(i) * u + float(j) * v) * step;
            sum += _MainTex.sample(sampler_MainTex, d, level(values._Level));
            count += 1.0;
        }
    }
    return sum / max(count, 1.0);
}
