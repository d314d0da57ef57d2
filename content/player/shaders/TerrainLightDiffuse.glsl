// Lambert diffuse from one light, like Lit Diffuse.
#ifdef FRAGMENT
ZORVA_FRAGMENT_OUTPUT
void main()
{
    TerrainSurface surface = GetTerrainSurface();
    highp float diffuse = max(0.0, dot(normalize(worldNormal), TerrainLightDirection()));
    ZORVA_FRAG_COLOR = vec4(surface.albedo * _LightColor0.rgb * diffuse, 1.0);
}
#endif
#ifdef VERTEX
void main()
{
    TerrainVertexMain();
}
#endif
