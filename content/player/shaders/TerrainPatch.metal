// Where a terrain patch's vertex lies: its world position, normal and terrain-wide texture coordinates (see
// TerrainPatch.glsl). The instancing variant draws shared 17 x 17 grids placed by each instance's
// (16 x, 16 y, 2^level, level) from the "ZorvaInstancing" buffer over the heightmap (16-bit heights as two
// 8-bit channels, low byte in red), whose central differences give the normals.
struct TerrainPatchIn
{
    float4 position [[attribute(0)]];
#ifndef INSTANCING_ON
    float3 normal [[attribute(1)]];
    float2 texcoord0 [[attribute(4)]];
#endif
};
// The vertex stage's values of every terrain pass.
struct TerrainVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    // (1 / width, 1 / height, 1 / (width - 1), 1 / (height - 1)) of the heightmap.
    float4 _TerrainHeightmapRecipSize;
    // (x step, height of a full texel, z step, patch size).
    float4 _TerrainHeightmapScale;
    float4 zorva_LightShadowBias;
    float zorva_BaseInstanceID;
};
struct TerrainPatchPoint
{
    float4 world;
    float3 normal;
    float2 uv;
};
float3 TerrainNormalToWorld(constant TerrainVertexValues& v, float3 normal)
{
    return ZorvaUpper3x3(v.zorva_ObjectToWorld) * normal;
}
#ifdef INSTANCING_ON
struct ZorvaInstance
{
    float4 _TerrainPatchInstanceData;
};
struct ZorvaInstancing
{
    ZorvaInstance zorva_Instances[128];
};
float TerrainHeight(constant TerrainVertexValues& v, texture2d<float> heightmap, sampler heightmapSampler,
                    float2 sampleAt)
{
    float2 last = 1.0 / v._TerrainHeightmapRecipSize.xy - 1.0;
    float2 at = clamp(sampleAt, float2(0.0), last);
    float2 rg = heightmap.sample(heightmapSampler, (at + 0.5) * v._TerrainHeightmapRecipSize.xy, level(0.0)).rg;
    return dot(rg, float2(255.0, 65280.0) / 65535.0) * v._TerrainHeightmapScale.y;
}
TerrainPatchPoint TerrainPatchVertex(TerrainPatchIn in, constant TerrainVertexValues& v,
                                     constant ZorvaInstancing& instancing, uint instance, texture2d<float> heightmap,
                                     sampler heightmapSampler)
{
    float4 placement = instancing.zorva_Instances[instance + uint(v.zorva_BaseInstanceID)]._TerrainPatchInstanceData;
    float2 sampleAt = (placement.xy + in.position.xy) * placement.z;
    float3 local = float3(sampleAt.x * v._TerrainHeightmapScale.x, TerrainHeight(v, heightmap, heightmapSampler, sampleAt),
                          sampleAt.y * v._TerrainHeightmapScale.z);
    float dx = TerrainHeight(v, heightmap, heightmapSampler, sampleAt + float2(1.0, 0.0)) -
               TerrainHeight(v, heightmap, heightmapSampler, sampleAt - float2(1.0, 0.0));
    float dz = TerrainHeight(v, heightmap, heightmapSampler, sampleAt + float2(0.0, 1.0)) -
               TerrainHeight(v, heightmap, heightmapSampler, sampleAt - float2(0.0, 1.0));
    float3 normal = float3(-dx / (2.0 * v._TerrainHeightmapScale.x), 1.0, -dz / (2.0 * v._TerrainHeightmapScale.z));
    TerrainPatchPoint point;
    point.world = v.zorva_ObjectToWorld * float4(local, 1.0);
    point.normal = TerrainNormalToWorld(v, normal);
    point.uv = sampleAt * v._TerrainHeightmapRecipSize.zw;
    return point;
}
#else
TerrainPatchPoint TerrainPatchVertex(TerrainPatchIn in, constant TerrainVertexValues& v)
{
    TerrainPatchPoint point;
    point.world = v.zorva_ObjectToWorld * in.position;
    point.normal = TerrainNormalToWorld(v, in.normal);
    point.uv = in.texcoord0;
    return point;
}
#endif
