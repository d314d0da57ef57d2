// Three planes twice the picture's width: colour on the left, the alpha picture's luma on the right, taken
// as it is.
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _SecondTex;
uniform lowp sampler2D _ThirdTex;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec2 colour = vec2(uv.x * 0.5, uv.y);
    highp float alpha = ZORVA_SAMPLE_2D(_MainTex, vec2(0.5 + uv.x * 0.5, uv.y)).a;
    ZORVA_FRAG_COLOR = vec4(VideoYCbCrToRGB(ZORVA_SAMPLE_2D(_MainTex, colour).a, ZORVA_SAMPLE_2D(_SecondTex, colour).a,
                                            ZORVA_SAMPLE_2D(_ThirdTex, colour).a),
                            alpha);
}
#endif
