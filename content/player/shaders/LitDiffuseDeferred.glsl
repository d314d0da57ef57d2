// The lit shader's surface for deferred shading: albedo in target 0, no specular in target 1, the world
// normal (0..1) in target 2, and in target 3 the emission the lights add to, none, written for the light
// buffer's encoding (exp2 of minus the emission in LDR, so 1).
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
uniform lowp vec4 _Color;
#if __VERSION__ >= 300
layout(location = 0) out highp vec4 gbuffer0;
layout(location = 1) out highp vec4 gbuffer1;
layout(location = 2) out highp vec4 gbuffer2;
layout(location = 3) out highp vec4 gbuffer3;
void main()
{
    gbuffer0 = vec4(_Color.rgb, 1.0);
    gbuffer1 = vec4(0.0);
    gbuffer2 = vec4(normalize(worldNormal) * 0.5 + 0.5, 1.0);
#ifdef ZORVA_HDR_ON
    gbuffer3 = vec4(0.0);
#else
    gbuffer3 = vec4(1.0);
#endif
}
#else
void main()
{
    gl_FragColor = vec4(_Color.rgb, 1.0);
}
#endif
#endif
