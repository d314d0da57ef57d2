// The frame at the vertices' texture coordinates, its alpha scaled by _AlphaParam. Frames are drawn for one
// eye, so the right eye's offset is not applied here.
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
uniform highp float _AlphaParam;
uniform highp vec4 _RightEyeUVOffset;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 colour = ZORVA_SAMPLE_2D(_MainTex, uv);
    ZORVA_FRAG_COLOR = vec4(colour.rgb, colour.a * _AlphaParam);
}
#endif
