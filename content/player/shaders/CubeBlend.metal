// The texel direction comes from CubeFace.metal.
struct CubeBlendValues
{
    float _value;
    float _Level;
};
fragment float4 fragmentMain(CubeFaceVertexOut in [[stage_in]], constant CubeBlendValues& values [[buffer(0)]],
                             texturecube<float> _TexA [[texture(0)]], sampler sampler_TexA [[sampler(0)]],
                             texturecube<float> _TexB [[texture(1)]], sampler sampler_TexB [[sampler(1)]])
{
    float4 a = _TexA.sample(sampler_TexA, in.direction, level(values._Level));
    float4 b = _TexB.sample(sampler_TexB, in.direction, level(values._Level));
    return mix(a, b, values._value);
}
