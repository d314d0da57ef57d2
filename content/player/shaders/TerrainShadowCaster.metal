// A terrain patch's depth for shadow maps, biased as every caster is (ShadowCasterDepth.metal): pushed back along
// the light by zorva_LightShadowBias.x and pulled in along the normal by zorva_LightShadowBias.z.
vertex float4 vertexMain(TerrainPatchIn in [[stage_in]], constant TerrainVertexValues& v [[buffer(0)]]
#ifdef INSTANCING_ON
                         , constant ZorvaInstancing& instancing [[buffer(1)]], uint instance [[instance_id]],
                         texture2d<float> _TerrainHeightmapTexture [[texture(0)]],
                         sampler sampler_TerrainHeightmapTexture [[sampler(0)]]
#endif
)
{
#ifdef INSTANCING_ON
    TerrainPatchPoint point = TerrainPatchVertex(in, v, instancing, instance, _TerrainHeightmapTexture,
                                                 sampler_TerrainHeightmapTexture);
#else
    TerrainPatchPoint point = TerrainPatchVertex(in, v);
#endif
    float4 world = point.world;
    float length2 = dot(point.normal, point.normal);
    if (length2 > 0.0)
        world.xyz -= point.normal * (rsqrt(length2) * v.zorva_LightShadowBias.z);
    float4 position = v.zorva_MatrixVP * world;
    position.z += v.zorva_LightShadowBias.x;
    return position;
}
fragment float4 fragmentMain()
{
    return float4(0.0);
}
