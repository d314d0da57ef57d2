// Top-down semi-planar YUV twice the picture's width (the alpha picture's luma on the right), turned upright.
fragment float4 fragmentMain(VideoVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]], texture2d<float> _SecondTex [[texture(1)]],
                             sampler sampler_SecondTex [[sampler(1)]])
{
    float2 at = float2(in.uv.x * 0.5, 1.0 - in.uv.y);
    float2 cbcr = _SecondTex.sample(sampler_SecondTex, at).rg;
    float alpha = _MainTex.sample(sampler_MainTex, float2(0.5 + in.uv.x * 0.5, at.y)).r;
    return float4(VideoYCbCrToRGB(_MainTex.sample(sampler_MainTex, at).r, cbcr.x, cbcr.y), alpha);
}
