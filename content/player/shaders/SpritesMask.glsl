// A sprite mask's shape: fragments at or below the cut-off are discarded so the stencil is left alone there.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    uv = in_TEXCOORD0;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _AlphaTex;
uniform lowp float _EnableExternalAlpha;
uniform lowp float _Cutoff;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp float alpha = ZORVA_SAMPLE_2D(_MainTex, uv).a;
    alpha = mix(alpha, ZORVA_SAMPLE_2D(_AlphaTex, uv).r, _EnableExternalAlpha);
    if (alpha <= _Cutoff)
        discard;
    ZORVA_FRAG_COLOR = vec4(0.0);
}
#endif
