// World-space position of an opaque surface, one float per axis.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VARYING_OUT highp vec3 worldPosition;
void main()
{
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
    worldPosition = world.xyz;
    gl_Position = zorva_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec3 worldPosition;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(worldPosition, 1.0);
}
#endif
