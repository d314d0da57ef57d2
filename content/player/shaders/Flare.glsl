// Lens-flare sprites: the flare texture times the vertex colour, added to what is there.
#ifdef FRAGMENT
uniform lowp sampler2D _FlareTexture;
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = ZORVA_SAMPLE_2D(_FlareTexture, uv) * color;
}
#endif
