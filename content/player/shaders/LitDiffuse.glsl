// Lambert diffuse from one light: a directional light (w of _WorldSpaceLightPos0 0) by its direction, any
// other by the direction to its position, without falloff.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
ZORVA_VARYING_OUT highp vec3 worldPosition;
ZORVA_VARYING_OUT highp vec3 worldNormal;
void main()
{
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
    worldPosition = world.xyz;
    worldNormal = mat3(zorva_ObjectToWorld) * in_NORMAL0;
    gl_Position = zorva_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec3 worldPosition;
ZORVA_VARYING_IN highp vec3 worldNormal;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(worldNormal), normalize(toLight)));
    ZORVA_FRAG_COLOR = vec4(_Color.rgb * _LightColor0.rgb * diffuse, 1.0);
}
#endif
