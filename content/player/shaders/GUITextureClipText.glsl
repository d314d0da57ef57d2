// The immediate-mode GUI's text: vertex colour times _Color, its alpha times the atlas coverage and the
// clip texture at the current GUI clip rect.
#ifdef VERTEX
uniform highp mat4 zorva_MatrixV;
uniform highp mat4 zorva_GUIClipTextureMatrix;
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT lowp vec4 color;
ZORVA_VARYING_OUT highp vec2 uv;
ZORVA_VARYING_OUT highp vec2 clipUV;
void main()
{
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
    color = in_COLOR0;
    uv = in_TEXCOORD0;
    clipUV = (zorva_GUIClipTextureMatrix * (zorva_MatrixV * world)).xy;
    gl_Position = zorva_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _GUIClipTexture;
uniform lowp vec4 _Color;
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_VARYING_IN highp vec2 clipUV;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 c = color * _Color;
    c.a *= ZORVA_SAMPLE_2D(_MainTex, uv).a * ZORVA_SAMPLE_2D(_GUIClipTexture, clipUV).a;
    ZORVA_FRAG_COLOR = c;
}
#endif
