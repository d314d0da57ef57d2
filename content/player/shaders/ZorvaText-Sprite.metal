// Inline sprites of text: the sheet's colour times the vertex colour (which tints the sprite or stays white),
// clipped by the shared clip coverage.
fragment float4 fragmentMain(TextVertexOut in [[stage_in]], constant ZorvaTextClip& clip [[buffer(1)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    float4 c = _MainTex.sample(sampler_MainTex, in.uv) * in.color;
    c.a *= ClipCoverage(clip, in.canvasPosition);
#ifdef ZORVA_TEXT_CLIP_ALPHA
    if (c.a < 0.001)
        discard_fragment();
#endif
    return c;
}
