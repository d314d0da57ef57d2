// Three planes, opaque.
fragment float4 fragmentMain(VideoVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]], texture2d<float> _SecondTex [[texture(1)]],
                             sampler sampler_SecondTex [[sampler(1)]], texture2d<float> _ThirdTex [[texture(2)]],
                             sampler sampler_ThirdTex [[sampler(2)]])
{
    return float4(VideoYCbCrToRGB(_MainTex.sample(sampler_MainTex, in.uv).a, _SecondTex.sample(sampler_SecondTex, in.uv).a,
                                  _ThirdTex.sample(sampler_ThirdTex, in.uv).a),
                  1.0);
}
