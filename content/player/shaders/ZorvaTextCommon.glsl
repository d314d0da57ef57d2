// Shared by the text shaders: the vertex stage (canvas-space position kept for clipping, the bold sign the
// layout writes) and, for the fragment stage, the varyings and the coverage of the clip rectangle under the clip
// keywords.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD1;
ZORVA_VARYING_OUT lowp vec4 color;
ZORVA_VARYING_OUT highp vec2 uv;
ZORVA_VARYING_OUT highp vec2 canvasPosition;
ZORVA_VARYING_OUT highp float bold;
void main()
{
    color = in_COLOR0;
    uv = in_TEXCOORD0;
    canvasPosition = in_POSITION0.xy;
    // The vertex pass writes a bold character's scale into the second coordinates negated; a mesh without
    // them reads 0 (regular).
    bold = in_TEXCOORD1.y < 0.0 ? 1.0 : 0.0;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _ClipRect;
uniform highp float _ClipSoftnessX;
uniform highp float _ClipSoftnessY;
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_VARYING_IN highp vec2 canvasPosition;
ZORVA_VARYING_IN highp float bold;
ZORVA_FRAGMENT_OUTPUT

// 1 inside the clip rectangle, falling to 0 over the softness at its edges; 1 everywhere without a clip keyword.
highp float ClipCoverage()
{
#if defined(ZORVA_TEXT_CLIP_SOFT) || defined(ZORVA_TEXT_CLIP_RECT) || defined(ZORVA_TEXT_CLIP_ALPHA)
    highp vec2 softness = max(vec2(_ClipSoftnessX, _ClipSoftnessY), vec2(0.0001));
    highp vec2 inside = clamp((canvasPosition - _ClipRect.xy) / softness, 0.0, 1.0) *
                        clamp((_ClipRect.zw - canvasPosition) / softness, 0.0, 1.0);
    return inside.x * inside.y;
#else
    return 1.0;
#endif
}
#endif
