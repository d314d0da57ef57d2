// Writes the depth that _MainTex holds at the vertices' texture coordinates (slice _ArraySliceIndex of a texture
// array under BLIT_FROM_TEXTURE_ARRAY); colour is masked by the pass.
struct BlitToDepthValues
{
    float _ArraySliceIndex;
};
struct BlitToDepthOut
{
    float4 color [[color(0)]];
    float depth [[depth(any)]];
};
fragment BlitToDepthOut fragmentMain(BlitVertexOut in [[stage_in]], constant BlitToDepthValues& values [[buffer(0)]],
#ifdef BLIT_FROM_TEXTURE_ARRAY
                                     texture2d_array<float> _MainTex [[texture(0)]],
#else
                                     texture2d<float> _MainTex [[texture(0)]],
#endif
                                     sampler sampler_MainTex [[sampler(0)]])
{
    BlitToDepthOut out;
    out.color = float4(0.0);
#ifdef BLIT_FROM_TEXTURE_ARRAY
    out.depth = _MainTex.sample(sampler_MainTex, in.uv, uint(values._ArraySliceIndex)).r;
#else
    out.depth = _MainTex.sample(sampler_MainTex, in.uv).r;
#endif
    return out;
}
