// A top-down RGBA image turned upright.
fragment float4 fragmentMain(VideoVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    return _MainTex.sample(sampler_MainTex, float2(in.uv.x, 1.0 - in.uv.y));
}
