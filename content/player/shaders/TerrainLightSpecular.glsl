// Lambert diffuse and a Blinn-Phong highlight of _SpecColor, its exponent _Shininess x 128, weighed by the
// surface's gloss (the layers' texture alpha).
#ifdef FRAGMENT
uniform lowp vec4 _SpecColor;
uniform highp float _Shininess;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    TerrainSurface surface = GetTerrainSurface();
    highp vec3 normal = normalize(worldNormal);
    highp vec3 toLight = TerrainLightDirection();
    highp float diffuse = max(0.0, dot(normal, toLight));
    highp float facing = max(0.0, dot(normal, normalize(toLight + TerrainViewDirection())));
    highp float highlight = diffuse > 0.0 ? pow(facing, max(_Shininess, 0.001) * 128.0) * surface.alpha : 0.0;
    highp vec3 colour = (surface.albedo * diffuse + _SpecColor.rgb * highlight) * _LightColor0.rgb;
    ZORVA_FRAG_COLOR = vec4(colour, 1.0);
}
#endif
#ifdef VERTEX
void main()
{
    TerrainVertexMain();
}
#endif
