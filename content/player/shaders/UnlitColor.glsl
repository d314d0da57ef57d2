// The flat colour _Color under the scene's fog: the fog factor of the eye depth (linear from zorva_FogParams.zw,
// exponential from .y, exponential squared from .x) mixes zorva_FogColor into it. Without a fog keyword it is
// the flat colour alone. The instancing variant (GLSL ES 3.0) reads each instance's matrix and colour from the
// "ZorvaInstancing" block at gl_InstanceID + zorva_BaseInstanceID.
#if defined(FOG_LINEAR) || defined(FOG_EXP) || defined(FOG_EXP2)
#define ZORVA_FOG
#endif
#if defined(INSTANCING_ON) && __VERSION__ >= 300
#define ZORVA_INSTANCED
#endif
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
#ifdef ZORVA_INSTANCED
struct ZorvaInstance
{
    highp mat4 zorva_ObjectToWorldArray;
    highp vec4 _Color;
};
layout(std140) uniform ZorvaInstancing
{
    ZorvaInstance zorva_Instances[128];
};
uniform highp float zorva_BaseInstanceID;
flat ZORVA_VARYING_OUT lowp vec4 instanceColor;
#endif
#ifdef ZORVA_FOG
uniform highp mat4 zorva_MatrixV;
ZORVA_VARYING_OUT highp float fogDepth;
#endif
void main()
{
#ifdef ZORVA_INSTANCED
    ZorvaInstance instance = zorva_Instances[gl_InstanceID + int(zorva_BaseInstanceID)];
    instanceColor = instance._Color;
    highp vec4 world = instance.zorva_ObjectToWorldArray * in_POSITION0;
#else
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
#endif
#ifdef ZORVA_FOG
    fogDepth = -(zorva_MatrixV * world).z;
#endif
    gl_Position = zorva_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
#ifdef ZORVA_INSTANCED
flat ZORVA_VARYING_IN lowp vec4 instanceColor;
#else
uniform lowp vec4 _Color;
#endif
#ifdef ZORVA_FOG
ZORVA_VARYING_IN highp float fogDepth;
uniform highp vec4 zorva_FogParams;
uniform lowp vec4 zorva_FogColor;
#endif
ZORVA_FRAGMENT_OUTPUT
void main()
{
#ifdef ZORVA_INSTANCED
    lowp vec4 color = instanceColor;
#else
    lowp vec4 color = _Color;
#endif
#ifdef ZORVA_FOG
#if defined(FOG_LINEAR)
    highp float fog = fogDepth * zorva_FogParams.z + zorva_FogParams.w;
#elif defined(FOG_EXP)
    highp float fog = exp2(-fogDepth * zorva_FogParams.y);
#else
    highp float scaled = fogDepth * zorva_FogParams.x;
    highp float fog = exp2(-scaled * scaled);
#endif
    color.rgb = mix(zorva_FogColor.rgb, color.rgb, clamp(fog, 0.0, 1.0));
#endif
    ZORVA_FRAG_COLOR = color;
}
#endif
