// Geometry in the flat colour _Color at the depth of its vertices: clears and the flat-colour materials.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = _Color;
}
#endif
