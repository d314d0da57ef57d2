// The surface beyond the basemap distance: the generated base map, the layers pre-blended in its colour and their
// smoothness in its alpha. The fragment stages take it at texture 0 (TERRAIN_BASEMAP) and their values at
// buffer 0.
#define TERRAIN_BASEMAP 1
struct TerrainSurfaceValues
{
    float4 _SpecColor;
    float _Shininess;
};
TerrainSurface GetTerrainSurface(texture2d<float> mainTex, sampler mainSampler, float2 uv)
{
    float4 texel = mainTex.sample(mainSampler, uv);
    TerrainSurface surface;
    surface.albedo = texel.rgb;
    surface.alpha = texel.a;
    surface.smoothness = texel.a;
    surface.metallic = 0.0;
    surface.coverage = 1.0;
    return surface;
}
