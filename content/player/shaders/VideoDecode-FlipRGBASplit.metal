// A top-down image with the colour in its left half and the alpha (as grey) in its right half, turned upright.
fragment float4 fragmentMain(VideoVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    float v = 1.0 - in.uv.y;
    return float4(_MainTex.sample(sampler_MainTex, float2(in.uv.x * 0.5, v)).rgb,
                  _MainTex.sample(sampler_MainTex, float2(0.5 + in.uv.x * 0.5, v)).r);
}
