// Metallic workflow from one light: the diffuse share falls as the surface turns metallic, the reflectance
// goes from 4 % grey to the albedo, and a normalised Blinn-Phong lobe narrows with smoothness. Each layer's
// share is weighed by its coverage, so that add passes sum to the whole terrain.
#ifdef FRAGMENT
ZORVA_FRAGMENT_OUTPUT
void main()
{
    TerrainSurface surface = GetTerrainSurface();
    highp float coverage = max(surface.coverage, 0.0001);
    highp vec3 albedo = surface.albedo / coverage;
    highp float metallic = clamp(surface.metallic / coverage, 0.0, 1.0);
    highp float smoothness = clamp(surface.smoothness / coverage, 0.0, 1.0);
    highp vec3 normal = normalize(worldNormal);
    highp vec3 toLight = TerrainLightDirection();
    highp float diffuse = max(0.0, dot(normal, toLight));
    highp float facing = max(0.0, dot(normal, normalize(toLight + TerrainViewDirection())));
    highp float power = exp2(10.0 * smoothness + 1.0);
    highp vec3 reflectance = mix(vec3(0.04), albedo, metallic);
    highp vec3 lobe = reflectance * pow(facing, power) * (power + 8.0) / 25.1327;
    highp vec3 colour = (albedo * (1.0 - metallic) + lobe) * diffuse * _LightColor0.rgb;
    ZORVA_FRAG_COLOR = vec4(colour * surface.coverage, 1.0);
}
#endif
#ifdef VERTEX
void main()
{
    TerrainVertexMain();
}
#endif
