// zorva_SpecCube0_BoxMin.w holds the blend factor of the first probe against the second.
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
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp samplerCube zorva_SpecCube0;
uniform highp samplerCube zorva_SpecCube1;
uniform highp vec4 zorva_SpecCube0_BoxMin;
uniform highp vec4 zorva_SpecCube0_HDR;
uniform highp vec4 zorva_SpecCube1_HDR;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec3 view = normalize(worldPosition - _WorldSpaceCameraPos);
    highp vec3 direction = reflect(view, normalize(worldNormal));
#if __VERSION__ >= 300
    highp vec3 first = textureLod(zorva_SpecCube0, direction, 0.0).rgb * zorva_SpecCube0_HDR.x;
    highp vec3 second = textureLod(zorva_SpecCube1, direction, 0.0).rgb * zorva_SpecCube1_HDR.x;
#else
    highp vec3 first = textureCube(zorva_SpecCube0, direction).rgb * zorva_SpecCube0_HDR.x;
    highp vec3 second = textureCube(zorva_SpecCube1, direction).rgb * zorva_SpecCube1_HDR.x;
#endif
    ZORVA_FRAG_COLOR = vec4(mix(second, first, zorva_SpecCube0_BoxMin.w) * _Color.rgb, 1.0);
}
#endif
