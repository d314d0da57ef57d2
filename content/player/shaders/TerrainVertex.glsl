// The vertex stage of every terrain shader and what their fragment stages share: the patch's world position,
// normal and terrain-wide texture coordinates, and one light's direction and colour. A fragment stage gets the
// surface from TerrainSplatInput.glsl (the layers of a splat pass) or TerrainBasemapInput.glsl (the base map)
// and lights it in its own file.
#ifdef VERTEX
ZORVA_VARYING_OUT highp vec3 worldPosition;
ZORVA_VARYING_OUT highp vec3 worldNormal;
ZORVA_VARYING_OUT highp vec2 uv;
// Each lit variant's vertex stage; the shadow caster has its own.
void TerrainVertexMain()
{
    highp vec4 world;
    TerrainPatchVertex(world, worldNormal, uv);
    worldPosition = world.xyz;
    gl_Position = zorva_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec3 worldPosition;
ZORVA_VARYING_IN highp vec3 worldNormal;
ZORVA_VARYING_IN highp vec2 uv;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp vec3 _WorldSpaceCameraPos;
// What a terrain pass draws at a pixel. Splat passes give the share of their four layers (coverage is the sum of
// their weights, so that add passes add up to the whole); the base map covers everything.
struct TerrainSurface
{
    highp vec3 albedo;
    highp float alpha;
    highp float smoothness;
    highp float metallic;
    highp float coverage;
};
highp vec3 TerrainLightDirection()
{
    return normalize(_WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w);
}
highp vec3 TerrainViewDirection()
{
    return normalize(_WorldSpaceCameraPos - worldPosition);
}
#endif
