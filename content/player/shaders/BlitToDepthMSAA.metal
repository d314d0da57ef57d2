// Writes the depth that sample 0 of the multisampled _MainTex holds at the vertices' texture coordinates (slice
// _ArraySliceIndex of a multisampled texture array under BLIT_FROM_TEXTURE_ARRAY); colour is masked by the pass.
// Samples are read at whole texels: a multisampled texture cannot be filtered.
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
                                     texture2d_ms_array<float> _MainTex [[texture(0)]])
#else
                                     texture2d_ms<float> _MainTex [[texture(0)]])
#endif
{
    BlitToDepthOut out;
    out.color = float4(0.0);
    const uint2 texel = uint2(in.uv * float2(_MainTex.get_width(), _MainTex.get_height()));
#ifdef BLIT_FROM_TEXTURE_ARRAY
    out.depth = _MainTex.read(texel, uint(values._ArraySliceIndex), 0).r;
#else
    out.depth = _MainTex.read(texel, 0).r;
#endif
    return out;
}
