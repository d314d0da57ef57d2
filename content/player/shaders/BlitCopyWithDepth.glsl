// Copies _MainTex at the vertices' texture coordinates and writes the depth _CameraDepthTexture holds there
// (GLSL ES 1.0 has no depth output: there the copy keeps the quad's own depth).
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
uniform highp sampler2D _CameraDepthTexture;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = ZORVA_SAMPLE_2D(_MainTex, uv);
#if __VERSION__ >= 300
    gl_FragDepth = ZORVA_SAMPLE_2D(_CameraDepthTexture, uv).r;
#endif
}
#endif
