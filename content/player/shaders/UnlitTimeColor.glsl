// Each channel a cosine of the time in seconds (_Time.y), the three a third of a turn apart: one turn of the
// colour wheel every 2 pi seconds.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _Time;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec3 phase = vec3(0.0, 2.0943951, 4.1887902);
    ZORVA_FRAG_COLOR = vec4(0.5 + 0.5 * cos(_Time.y + phase), 1.0);
}
#endif
