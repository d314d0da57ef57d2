// Depth only, for shadow maps (see ShadowCasterDepth.glsl): pushed back along the light by
// zorva_LightShadowBias.x and pulled in along the normal by zorva_LightShadowBias.z.
struct CasterVertexIn
{
    float4 position [[attribute(0)]];
    float3 normal [[attribute(1)]];
};
struct CasterVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4 zorva_LightShadowBias;
};
vertex float4 vertexMain(CasterVertexIn in [[stage_in]], constant CasterVertexValues& values [[buffer(0)]])
{
    float4 world = values.zorva_ObjectToWorld * in.position;
    float3 normal = ZorvaUpper3x3(values.zorva_ObjectToWorld) * in.normal;
    float length2 = dot(normal, normal);
    if (length2 > 0.0)
        world.xyz -= normal * (rsqrt(length2) * values.zorva_LightShadowBias.z);
    float4 position = values.zorva_MatrixVP * world;
    position.z += values.zorva_LightShadowBias.x;
    return position;
}
fragment float4 fragmentMain()
{
    return float4(0.0);
}
