// A top-down RGBA image turned upright.
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = ZORVA_SAMPLE_2D(_MainTex, vec2(uv.x, 1.0 - uv.y));
}
#endif
