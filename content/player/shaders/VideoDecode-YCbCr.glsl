// Three planes, opaque.
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _SecondTex;
uniform lowp sampler2D _ThirdTex;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(VideoYCbCrToRGB(ZORVA_SAMPLE_2D(_MainTex, uv).a, ZORVA_SAMPLE_2D(_SecondTex, uv).a,
                                            ZORVA_SAMPLE_2D(_ThirdTex, uv).a),
                            1.0);
}
#endif
