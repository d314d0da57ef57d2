// The surface beyond the basemap distance: the generated base map, the layers pre-blended in its colour and
// their smoothness in its alpha.
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
TerrainSurface GetTerrainSurface()
{
    highp vec4 texel = ZORVA_SAMPLE_2D(_MainTex, uv);
    TerrainSurface surface;
    surface.albedo = texel.rgb;
    surface.alpha = texel.a;
    surface.smoothness = texel.a;
    surface.metallic = 0.0;
    surface.coverage = 1.0;
    return surface;
}
#endif
