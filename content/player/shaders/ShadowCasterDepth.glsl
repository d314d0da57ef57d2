// Depth only, for shadow maps: the light's view and projection are the device's while casters are drawn.
// Pushed back along the light by zorva_LightShadowBias.x (clip depth before the divide, so a perspective map's
// push shrinks with the distance) and pulled in along the normal by
// zorva_LightShadowBias.z (world units) so that lit surfaces do not shadow themselves.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
uniform highp vec4 zorva_LightShadowBias;
void main()
{
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
    highp vec3 normal = mat3(zorva_ObjectToWorld) * in_NORMAL0;
    highp float length2 = dot(normal, normal);
    if (length2 > 0.0)
        world.xyz -= normal * (inversesqrt(length2) * zorva_LightShadowBias.z);
    gl_Position = zorva_MatrixVP * world;
    gl_Position.z += zorva_LightShadowBias.x;
}
#endif
#ifdef FRAGMENT
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(0.0);
}
#endif
