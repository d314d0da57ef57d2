// Depth only, for shadow maps: the light's view and projection are the device's while casters are drawn.
// Pushed back along the light by zorva_LightShadowBias.x (in clip depth) so that lit surfaces do not shadow
// themselves.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
uniform highp vec4 zorva_LightShadowBias;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
    gl_Position.z += zorva_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(0.0);
}
#endif
