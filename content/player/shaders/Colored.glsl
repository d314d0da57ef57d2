// Vertex colours tinted by _Color, for lines and simple geometry.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VARYING_OUT lowp vec4 color;
uniform lowp vec4 _Color;
void main()
{
    color = in_COLOR0 * _Color;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = color;
}
#endif
