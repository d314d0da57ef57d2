// What the lit terrain passes share (see TerrainVertex.glsl): the patch point passed on, and one light's direction
// and colour, which their fragment stages read at buffer 1. A fragment stage gets the surface from
// TerrainSplatInput.metal (the layers of a splat pass) or TerrainBasemapInput.metal (the base map).
struct TerrainVertexOut
{
    float4 position [[position]];
    float3 worldPosition;
    float3 worldNormal;
    float2 uv;
};
TerrainVertexOut TerrainVertexFrom(constant TerrainVertexValues& v, TerrainPatchPoint point)
{
    TerrainVertexOut out;
    out.worldPosition = point.world.xyz;
    out.worldNormal = point.normal;
    out.uv = point.uv;
    out.position = v.zorva_MatrixVP * point.world;
    return out;
}
struct TerrainLight
{
    float4 _WorldSpaceLightPos0;
    float4 _LightColor0;
    float3 _WorldSpaceCameraPos;
};
// What a terrain pass draws at a pixel: splat passes give the share of their four layers (coverage is the sum of
// their weights, so that add passes add up to the whole); the base map covers everything.
struct TerrainSurface
{
    float3 albedo;
    float alpha;
    float smoothness;
    float metallic;
    float coverage;
};
float3 TerrainLightDirection(constant TerrainLight& light, TerrainVertexOut in)
{
    return normalize(light._WorldSpaceLightPos0.xyz - in.worldPosition * light._WorldSpaceLightPos0.w);
}
float3 TerrainViewDirection(constant TerrainLight& light, TerrainVertexOut in)
{
    return normalize(light._WorldSpaceCameraPos - in.worldPosition);
}
