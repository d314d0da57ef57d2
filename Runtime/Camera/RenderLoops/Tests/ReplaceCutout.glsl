// Test shader: a replacement sub-shader's flat colour.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(1.0, 0.0, 0.0, 1.0);
}
#endif
