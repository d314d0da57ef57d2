// Canvas vertices arrive in canvas space; the clip rectangle is in the same space. With ZORVA_UI_ETC1 the
// alpha comes from _AlphaTex (textures whose format keeps no alpha).
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT lowp vec4 color;
ZORVA_VARYING_OUT highp vec2 uv;
ZORVA_VARYING_OUT highp vec2 canvasPosition;
void main()
{
    color = in_COLOR0;
    uv = in_TEXCOORD0;
    canvasPosition = in_POSITION0.xy;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
#ifdef ZORVA_UI_ETC1
uniform lowp sampler2D _AlphaTex;
#endif
uniform lowp vec4 _Color;
uniform highp vec4 _TextureSampleAdd;
uniform highp vec4 _ClipRect;
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_VARYING_IN highp vec2 canvasPosition;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 t = ZORVA_SAMPLE_2D(_MainTex, uv);
#ifdef ZORVA_UI_ETC1
    t.a = ZORVA_SAMPLE_2D(_AlphaTex, uv).r;
#endif
    lowp vec4 c = (t + _TextureSampleAdd) * color;
#ifdef ZORVA_UI_CLIP_RECT
    highp vec2 inside = step(_ClipRect.xy, canvasPosition) * step(canvasPosition, _ClipRect.zw);
    c.a *= inside.x * inside.y;
#endif
#ifdef ZORVA_UI_ALPHACLIP
    if (c.a < 0.001)
        discard;
#endif
    ZORVA_FRAG_COLOR = c;
}
#endif
