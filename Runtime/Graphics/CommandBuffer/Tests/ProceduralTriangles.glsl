// Test shader: two triangles over the left half of clip space, placed by vertex index alone (no vertex streams):
// vertices 0 to 2 the lower right one, 3 to 5 the upper left one, in _Color.
#ifdef VERTEX
void main()
{
    const highp vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(0.0, -1.0), vec2(0.0, 1.0), vec2(-1.0, -1.0),
                                          vec2(0.0, 1.0), vec2(-1.0, 1.0));
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * vec4(corners[gl_VertexID % 6], 0.0, 1.0));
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
