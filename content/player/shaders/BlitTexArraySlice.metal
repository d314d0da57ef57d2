// Copies slice _ArraySliceIndex of the texture array _MainTex at the vertices' texture coordinates (the vertex
// stage is BlitQuadVertex.metal).
struct ArraySliceValues
{
    float _ArraySliceIndex;
};
fragment float4 fragmentMain(BlitVertexOut in [[stage_in]], constant ArraySliceValues& values [[buffer(0)]],
                             texture2d_array<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    return _MainTex.sample(sampler_MainTex, in.uv, uint(values._ArraySliceIndex));
}
