// Text from a bitmap atlas: the face colour times the vertex colour, its alpha times the atlas's coverage;
// clipped by the shared clip coverage.
struct BitmapTextValues
{
    float4 _FaceColor;
};
fragment float4 fragmentMain(TextVertexOut in [[stage_in]], constant BitmapTextValues& values [[buffer(0)]],
                             constant ZorvaTextClip& clip [[buffer(1)]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    float4 c = values._FaceColor * in.color;
    c.a *= _MainTex.sample(sampler_MainTex, in.uv).a;
    c.a *= ClipCoverage(clip, in.canvasPosition);
#ifdef ZORVA_TEXT_CLIP_ALPHA
    if (c.a < 0.001)
        discard_fragment();
#endif
    return c;
}
