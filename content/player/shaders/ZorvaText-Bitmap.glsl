// Text from a bitmap atlas: the face colour times the vertex colour, its alpha times the atlas's coverage;
// clipped by the shared clip coverage.
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _FaceColor;
void main()
{
    lowp vec4 c = _FaceColor * color;
    c.a *= ZORVA_SAMPLE_2D(_MainTex, uv).a;
    c.a *= ClipCoverage();
#ifdef ZORVA_TEXT_CLIP_ALPHA
    if (c.a < 0.001)
        discard;
#endif
    ZORVA_FRAG_COLOR = c;
}
#endif
