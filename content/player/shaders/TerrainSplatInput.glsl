// The surface of a splat pass: four layers weighed by the channels of their control map (_Control: red, green,
// blue and alpha weigh _Splat0 to _Splat3, each tiled by its _ST over the terrain's texture coordinates). A
// layer's texture alpha is its gloss, and its smoothness where _Smoothness asks for it.
#ifdef FRAGMENT
uniform lowp sampler2D _Control;
uniform lowp sampler2D _Splat0;
uniform lowp sampler2D _Splat1;
uniform lowp sampler2D _Splat2;
uniform lowp sampler2D _Splat3;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
uniform highp float _Smoothness0;
uniform highp float _Smoothness1;
uniform highp float _Smoothness2;
uniform highp float _Smoothness3;
uniform highp float _Metallic0;
uniform highp float _Metallic1;
uniform highp float _Metallic2;
uniform highp float _Metallic3;
TerrainSurface GetTerrainSurface()
{
    highp vec4 weights = ZORVA_SAMPLE_2D(_Control, uv);
    highp vec4 layer0 = ZORVA_SAMPLE_2D(_Splat0, uv * _Splat0_ST.xy + _Splat0_ST.zw);
    highp vec4 layer1 = ZORVA_SAMPLE_2D(_Splat1, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    highp vec4 layer2 = ZORVA_SAMPLE_2D(_Splat2, uv * _Splat2_ST.xy + _Splat2_ST.zw);
    highp vec4 layer3 = ZORVA_SAMPLE_2D(_Splat3, uv * _Splat3_ST.xy + _Splat3_ST.zw);
    TerrainSurface surface;
    surface.albedo = weights.r * layer0.rgb + weights.g * layer1.rgb + weights.b * layer2.rgb + weights.a * layer3.rgb;
    highp vec4 alphas = vec4(layer0.a, layer1.a, layer2.a, layer3.a);
    surface.alpha = dot(weights, alphas);
    surface.smoothness = dot(weights, alphas * vec4(_Smoothness0, _Smoothness1, _Smoothness2, _Smoothness3));
    surface.metallic = dot(weights, vec4(_Metallic0, _Metallic1, _Metallic2, _Metallic3));
    surface.coverage = dot(weights, vec4(1.0));
    return surface;
}
#endif
