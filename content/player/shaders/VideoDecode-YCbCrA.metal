// As the full-range alpha pass, with the alpha picture's luma in limited range (16..235).
fragment float4 fragmentMain(VideoVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]], texture2d<float> _SecondTex [[texture(1)]],
                             sampler sampler_SecondTex [[sampler(1)]], texture2d<float> _ThirdTex [[texture(2)]],
                             sampler sampler_ThirdTex [[sampler(2)]])
{
    float2 colour = float2(in.uv.x * 0.5, in.uv.y);
    float alpha = _MainTex.sample(sampler_MainTex, float2(0.5 + in.uv.x * 0.5, in.uv.y)).a;
    return float4(VideoYCbCrToRGB(_MainTex.sample(sampler_MainTex, colour).a, _SecondTex.sample(sampler_SecondTex, colour).a,
                                  _ThirdTex.sample(sampler_ThirdTex, colour).a),
                  clamp((alpha * 255.0 - 16.0) / 219.0, 0.0, 1.0));
}
