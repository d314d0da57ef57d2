// The lit shader's pre-pass base: the world normal (0..1) and no specular power into the normals texture.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
ZORVA_VARYING_OUT highp vec3 worldNormal;
void main()
{
    worldNormal = mat3(zorva_ObjectToWorld) * in_NORMAL0;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec3 worldNormal;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0);
}
#endif
