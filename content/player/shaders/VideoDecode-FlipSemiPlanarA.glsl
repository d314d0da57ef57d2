// Top-down semi-planar YUV twice the picture's width (the alpha picture's luma on the right), turned upright.
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _SecondTex;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec2 at = vec2(uv.x * 0.5, 1.0 - uv.y);
    highp vec2 cbcr = ZORVA_SAMPLE_2D(_SecondTex, at).rg;
    highp float alpha = ZORVA_SAMPLE_2D(_MainTex, vec2(0.5 + uv.x * 0.5, at.y)).r;
    ZORVA_FRAG_COLOR = vec4(VideoYCbCrToRGB(ZORVA_SAMPLE_2D(_MainTex, at).r, cbcr.x, cbcr.y), alpha);
}
#endif
