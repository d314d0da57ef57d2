// A top-down image with the colour in its left half and the alpha (as grey) in its right half, turned upright.
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp float v = 1.0 - uv.y;
    ZORVA_FRAG_COLOR = vec4(ZORVA_SAMPLE_2D(_MainTex, vec2(uv.x * 0.5, v)).rgb,
                            ZORVA_SAMPLE_2D(_MainTex, vec2(0.5 + uv.x * 0.5, v)).r);
}
#endif
