// Lambert diffuse from one light, like Lit Diffuse.
vertex TerrainVertexOut vertexMain(TerrainPatchIn in [[stage_in]], constant TerrainVertexValues& v [[buffer(0)]]
#ifdef INSTANCING_ON
                                   , constant ZorvaInstancing& instancing [[buffer(1)]], uint instance [[instance_id]],
                                   texture2d<float> _TerrainHeightmapTexture [[texture(0)]],
                                   sampler sampler_TerrainHeightmapTexture [[sampler(0)]]
#endif
)
{
#ifdef INSTANCING_ON
    return TerrainVertexFrom(v, TerrainPatchVertex(in, v, instancing, instance, _TerrainHeightmapTexture,
                                                   sampler_TerrainHeightmapTexture));
#else
    return TerrainVertexFrom(v, TerrainPatchVertex(in, v));
#endif
}
fragment float4 fragmentMain(TerrainVertexOut in [[stage_in]], constant TerrainSurfaceValues& values [[buffer(0)]],
                             constant TerrainLight& light [[buffer(1)]]
#ifdef TERRAIN_BASEMAP
                             , texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]]
#else
                             , texture2d<float> _Control [[texture(0)]], sampler sampler_Control [[sampler(0)]],
                             texture2d<float> _Splat0 [[texture(1)]], sampler sampler_Splat0 [[sampler(1)]],
                             texture2d<float> _Splat1 [[texture(2)]], sampler sampler_Splat1 [[sampler(2)]],
                             texture2d<float> _Splat2 [[texture(3)]], sampler sampler_Splat2 [[sampler(3)]],
                             texture2d<float> _Splat3 [[texture(4)]], sampler sampler_Splat3 [[sampler(4)]]
#endif
)
{
#ifdef TERRAIN_BASEMAP
    TerrainSurface surface = GetTerrainSurface(_MainTex, sampler_MainTex, in.uv);
#else
    TerrainSurface surface = GetTerrainSurface(values, in.uv, _Control, sampler_Control, _Splat0, sampler_Splat0, _Splat1,
                                               sampler_Splat1, _Splat2, sampler_Splat2, _Splat3, sampler_Splat3);
#endif
    float diffuse = max(0.0, dot(normalize(in.worldNormal), TerrainLightDirection(light, in)));
    return float4(surface.albedo * light._LightColor0.rgb * diffuse, 1.0);
}
