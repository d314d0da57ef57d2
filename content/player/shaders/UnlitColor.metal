// The flat colour _Color under the scene's fog (see UnlitColor.glsl). The instancing variant reads each
// instance's matrix and colour from the "ZorvaInstancing" buffer at the instance index plus zorva_BaseInstanceID.
#if defined(FOG_LINEAR) || defined(FOG_EXP) || defined(FOG_EXP2)
#define ZORVA_FOG
#endif
struct UnlitVertexIn
{
    float4 position [[attribute(0)]];
};
struct UnlitVertexOut
{
    float4 position [[position]];
    float4 color;
    float fogDepth;
};
struct UnlitVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4x4 zorva_MatrixV;
    float4 _Color;
    float zorva_BaseInstanceID;
};
#ifdef INSTANCING_ON
struct ZorvaInstance
{
    float4x4 zorva_ObjectToWorldArray;
    float4 _Color;
};
struct ZorvaInstancing
{
    ZorvaInstance zorva_Instances[128];
};
#endif
struct UnlitFragmentValues
{
    float4 zorva_FogParams;
    float4 zorva_FogColor;
};
vertex UnlitVertexOut vertexMain(UnlitVertexIn in [[stage_in]], constant UnlitVertexValues& values [[buffer(0)]]
#ifdef INSTANCING_ON
                                 , constant ZorvaInstancing& instancing [[buffer(1)]], uint instance [[instance_id]]
#endif
)
{
    UnlitVertexOut out;
#ifdef INSTANCING_ON
    constant ZorvaInstance& record = instancing.zorva_Instances[instance + uint(values.zorva_BaseInstanceID)];
    out.color = record._Color;
    float4 world = record.zorva_ObjectToWorldArray * in.position;
#else
    out.color = values._Color;
    float4 world = values.zorva_ObjectToWorld * in.position;
#endif
    out.fogDepth = -(values.zorva_MatrixV * world).z;
    out.position = values.zorva_MatrixVP * world;
    return out;
}
fragment float4 fragmentMain(UnlitVertexOut in [[stage_in]], constant UnlitFragmentValues& values [[buffer(0)]])
{
    float4 color = in.color;
#ifdef ZORVA_FOG
#if defined(FOG_LINEAR)
    float fog = in.fogDepth * values.zorva_FogParams.z + values.zorva_FogParams.w;
#elif defined(FOG_EXP)
    float fog = exp2(-in.fogDepth * values.zorva_FogParams.y);
#else
    float scaled = in.fogDepth * values.zorva_FogParams.x;
    float fog = exp2(-scaled * scaled);
#endif
    color.rgb = mix(values.zorva_FogColor.rgb, color.rgb, clamp(fog, 0.0, 1.0));
#endif
    return color;
}
