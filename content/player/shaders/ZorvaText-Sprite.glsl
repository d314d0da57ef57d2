// Inline sprites of text: the sheet's colour times the vertex colour (which tints the sprite or stays white),
// clipped by the shared clip coverage.
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
void main()
{
    lowp vec4 c = ZORVA_SAMPLE_2D(_MainTex, uv) * color;
    c.a *= ClipCoverage();
#ifdef ZORVA_TEXT_CLIP_ALPHA
    if (c.a < 0.001)
        discard;
#endif
    ZORVA_FRAG_COLOR = c;
}
#endif
