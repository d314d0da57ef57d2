// Test shader: each object shows its lightmap scale-offset (x, y, z) plus its first harmonics vector plus its LOD
// fade in blue as its colour. The instancing variant (GLSL ES 3.0) reads matrix, scale-offsets, harmonics and probe occlusion per
// instance from the "ZorvaInstancing" block at gl_InstanceID + zorva_BaseInstanceID (std140 keeps every member
// in the layout); the plain variant reads the per-object uniforms.
#if defined(INSTANCING_ON) && __VERSION__ >= 300
#define ZORVA_INSTANCED
#endif
#if __VERSION__ >= 300
#define ZORVA_FLAT flat
#else
#define ZORVA_FLAT
#endif
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
#ifdef ZORVA_INSTANCED
struct ZorvaInstance
{
    highp mat4 zorva_ObjectToWorldArray;
    highp vec4 zorva_LightmapSTArray;
    highp vec4 zorva_DynamicLightmapSTArray;
    highp vec4 zorva_SHArArray;
    highp vec4 zorva_SHAgArray;
    highp vec4 zorva_SHAbArray;
    highp vec4 zorva_SHBrArray;
    highp vec4 zorva_SHBgArray;
    highp vec4 zorva_SHBbArray;
    highp vec4 zorva_SHCArray;
    highp vec4 zorva_ProbesOcclusionArray;
    highp vec2 zorva_LODFadeArray;
};
layout(std140) uniform ZorvaInstancing
{
    ZorvaInstance zorva_Instances[128];
};
uniform highp float zorva_BaseInstanceID;
#else
uniform highp vec4 zorva_LightmapST;
uniform highp vec4 zorva_SHAr;
uniform highp vec4 zorva_LODFade;
#endif
ZORVA_FLAT ZORVA_VARYING_OUT lowp vec4 scaleOffset;
void main()
{
#ifdef ZORVA_INSTANCED
    ZorvaInstance instance = zorva_Instances[gl_InstanceID + int(zorva_BaseInstanceID)];
    scaleOffset = instance.zorva_LightmapSTArray + instance.zorva_SHArArray +
                  vec4(0.0, 0.0, instance.zorva_LODFadeArray.x, 0.0);
    highp vec4 world = instance.zorva_ObjectToWorldArray * in_POSITION0;
#else
    scaleOffset = zorva_LightmapST + zorva_SHAr + vec4(0.0, 0.0, zorva_LODFade.x, 0.0);
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
#endif
    gl_Position = zorva_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
ZORVA_FLAT ZORVA_VARYING_IN lowp vec4 scaleOffset;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(scaleOffset.xyz, 1.0);
}
#endif
