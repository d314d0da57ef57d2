// Top-down semi-planar YUV (one-byte luma, two-byte CbCr), opaque, turned upright.
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _SecondTex;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec2 at = vec2(uv.x, 1.0 - uv.y);
    highp vec2 cbcr = ZORVA_SAMPLE_2D(_SecondTex, at).rg;
    ZORVA_FRAG_COLOR = vec4(VideoYCbCrToRGB(ZORVA_SAMPLE_2D(_MainTex, at).r, cbcr.x, cbcr.y), 1.0);
}
#endif
