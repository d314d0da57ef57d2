// Metallic workflow from one light: the diffuse share falls as the surface turns metallic, the reflectance goes
// from 4 % grey to the albedo, and a normalised Blinn-Phong lobe narrows with smoothness. Each layer's share is
// weighed by its coverage, so that add passes sum to the whole terrain.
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
    float coverage = max(surface.coverage, 0.0001);
    float3 albedo = surface.albedo / coverage;
    float metallic = clamp(surface.metallic / coverage, 0.0, 1.0);
    float smoothness = clamp(surface.smoothness / coverage, 0.0, 1.0);
    float3 normal = normalize(in.worldNormal);
    float3 toLight = TerrainLightDirection(light, in);
    float diffuse = max(0.0, dot(normal, toLight));
    float facing = max(0.0, dot(normal, normalize(toLight + TerrainViewDirection(light, in))));
    float power = exp2(10.0 * smoothness + 1.0);
    float3 reflectance = mix(float3(0.04), albedo, metallic);
    float3 lobe = reflectance * pow(facing, power) * (power + 8.0) / 25.1327;
    float3 colour = (albedo * (1.0 - metallic) + lobe) * diffuse * light._LightColor0.rgb;
    return float4(colour * surface.coverage, 1.0);
}
