// Text from a bitmap atlas: the face colour times the vertex colour, its alpha times the atlas's coverage;
// clipped to _ClipRect (canvas space) with a clip keyword.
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
uniform lowp vec4 _FaceColor;
uniform highp vec4 _ClipRect;
uniform highp float _ClipSoftnessX;
uniform highp float _ClipSoftnessY;
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_VARYING_IN highp vec2 canvasPosition;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 c = _FaceColor * color;
    c.a *= ZORVA_SAMPLE_2D(_MainTex, uv).a;
#if defined(ZORVA_TEXT_CLIP_SOFT) || defined(ZORVA_TEXT_CLIP_RECT) || defined(ZORVA_TEXT_CLIP_ALPHA)
    highp vec2 softness = max(vec2(_ClipSoftnessX, _ClipSoftnessY), vec2(0.0001));
    highp vec2 inside = clamp((canvasPosition - _ClipRect.xy) / softness, 0.0, 1.0) *
                        clamp((_ClipRect.zw - canvasPosition) / softness, 0.0, 1.0);
    c.a *= inside.x * inside.y;
#endif
#ifdef ZORVA_TEXT_CLIP_ALPHA
    if (c.a < 0.001)
        discard;
#endif
    ZORVA_FRAG_COLOR = c;
}
#endif
