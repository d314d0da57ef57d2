// Copies _MainTex at the vertices' texture coordinates (the vertex stage is BlitQuadVertex.metal).
fragment float4 fragmentMain(BlitVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    return _MainTex.sample(sampler_MainTex, in.uv);
}
