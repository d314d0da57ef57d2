// Where a terrain patch's vertex lies: its world position, normal and terrain-wide texture coordinates, for the
// terrain's own passes (TerrainVertex.glsl) and its shadow caster (TerrainShadowCaster.glsl).
// The instancing variant (GLSL ES 3.0) draws shared 17 x 17 grids: each instance's (16 x, 16 y, 2^level, level)
// from the "ZorvaInstancing" block places its grid over the heightmap, whose samples (the 16-bit heights as two
// 8-bit channels, low byte in red) and central differences give the positions and normals.
#if defined(INSTANCING_ON) && __VERSION__ >= 300
#define ZORVA_TERRAIN_INSTANCED
#endif
#ifdef VERTEX
#ifdef ZORVA_TERRAIN_INSTANCED
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
struct ZorvaInstance
{
    highp vec4 _TerrainPatchInstanceData;
};
layout(std140) uniform ZorvaInstancing
{
    ZorvaInstance zorva_Instances[128];
};
uniform highp float zorva_BaseInstanceID;
uniform highp sampler2D _TerrainHeightmapTexture;
// (1 / width, 1 / height, 1 / (width - 1), 1 / (height - 1)) of the heightmap.
uniform highp vec4 _TerrainHeightmapRecipSize;
// (x step, height of a full texel, z step, patch size).
uniform highp vec4 _TerrainHeightmapScale;
highp float TerrainHeight(highp vec2 sampleAt)
{
    highp vec2 last = 1.0 / _TerrainHeightmapRecipSize.xy - 1.0;
    highp vec2 at = clamp(sampleAt, vec2(0.0), last);
    highp vec2 rg = texture(_TerrainHeightmapTexture, (at + 0.5) * _TerrainHeightmapRecipSize.xy).rg;
    return dot(rg, vec2(255.0, 65280.0) / 65535.0) * _TerrainHeightmapScale.y;
}
void TerrainPatchVertex(out highp vec4 world, out highp vec3 worldNormal, out highp vec2 uv)
{
    highp vec4 placement = zorva_Instances[gl_InstanceID + int(zorva_BaseInstanceID)]._TerrainPatchInstanceData;
    highp vec2 sampleAt = (placement.xy + in_POSITION0.xy) * placement.z;
    highp vec3 local = vec3(sampleAt.x * _TerrainHeightmapScale.x, TerrainHeight(sampleAt),
                            sampleAt.y * _TerrainHeightmapScale.z);
    highp float dx = TerrainHeight(sampleAt + vec2(1.0, 0.0)) - TerrainHeight(sampleAt - vec2(1.0, 0.0));
    highp float dz = TerrainHeight(sampleAt + vec2(0.0, 1.0)) - TerrainHeight(sampleAt - vec2(0.0, 1.0));
    highp vec3 normal = vec3(-dx / (2.0 * _TerrainHeightmapScale.x), 1.0, -dz / (2.0 * _TerrainHeightmapScale.z));
    world = zorva_ObjectToWorld * vec4(local, 1.0);
    worldNormal = mat3(zorva_ObjectToWorld) * normal;
    uv = sampleAt * _TerrainHeightmapRecipSize.zw;
}
#else
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
void TerrainPatchVertex(out highp vec4 world, out highp vec3 worldNormal, out highp vec2 uv)
{
    world = zorva_ObjectToWorld * in_POSITION0;
    worldNormal = mat3(zorva_ObjectToWorld) * in_NORMAL0;
    uv = in_TEXCOORD0;
}
#endif
#endif
