// Halos: the vertex colour weighted by the falloff texture's alpha, added to what is there.
#ifdef FRAGMENT
uniform lowp sampler2D _HaloFalloff;
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = color * ZORVA_SAMPLE_2D(_HaloFalloff, uv).a;
}
#endif
