// Copies _MainTex at the vertices' texture coordinates (the vertex stage is BlitQuadVertex.glsl).
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = ZORVA_SAMPLE_2D(_MainTex, uv);
}
#endif
