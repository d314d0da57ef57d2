// Three planes twice the picture's width: colour on the left, the alpha picture's luma on the right, taken
// as it is.
fragment float4 fragmentMain(VideoVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]], texture2d<float> _SecondTex [[texture(1)]],
                             sampler sampler_SecondTex [[sampler(1)]], texture2d<float> _ThirdTex [[texture(2)]],
                             sampler sampler_ThirdTex [[sampler(2)]])
{
    float2 colour = float2(in.uv.x * 0.5, in.uv.y);
    float alpha = _MainTex.sample(sampler_MainTex, float2(0.5 + in.uv.x * 0.5, in.uv.y)).a;
    return float4(VideoYCbCrToRGB(_MainTex.sample(sampler_MainTex, colour).a, _SecondTex.sample(sampler_SecondTex, colour).a,
                                  _ThirdTex.sample(sampler_ThirdTex, colour).a),
                  alpha);
}
