// The texel direction comes from CubeFace.metal.
struct CubeCopyValues
{
    float _Level;
};
fragment float4 fragmentMain(CubeFaceVertexOut in [[stage_in]], constant CubeCopyValues& values [[buffer(0)]],
                             texturecube<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    return _MainTex.sample(sampler_MainTex, in.direction, level(values._Level));
}
