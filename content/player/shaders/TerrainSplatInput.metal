// The surface of a splat pass: four layers weighed by the channels of their control map (_Control: red, green,
// blue and alpha weigh _Splat0 to _Splat3, each tiled by its _ST over the terrain's texture coordinates). A
// layer's texture alpha is its gloss, and its smoothness where _Smoothness asks for it. The fragment stages take
// the five textures at 0 to 4 and these values at buffer 0.
struct TerrainSurfaceValues
{
    float4 _Splat0_ST;
    float4 _Splat1_ST;
    float4 _Splat2_ST;
    float4 _Splat3_ST;
    float4 _SpecColor;
    float _Smoothness0;
    float _Smoothness1;
    float _Smoothness2;
    float _Smoothness3;
    float _Metallic0;
    float _Metallic1;
    float _Metallic2;
    float _Metallic3;
    float _Shininess;
};
TerrainSurface GetTerrainSurface(constant TerrainSurfaceValues& v, float2 uv, texture2d<float> control,
                                 sampler controlSampler, texture2d<float> splat0, sampler splat0Sampler,
                                 texture2d<float> splat1, sampler splat1Sampler, texture2d<float> splat2,
                                 sampler splat2Sampler, texture2d<float> splat3, sampler splat3Sampler)
{
    float4 weights = control.sample(controlSampler, uv);
    float4 layer0 = splat0.sample(splat0Sampler, uv * v._Splat0_ST.xy + v._Splat0_ST.zw);
    float4 layer1 = splat1.sample(splat1Sampler, uv * v._Splat1_ST.xy + v._Splat1_ST.zw);
    float4 layer2 = splat2.sample(splat2Sampler, uv * v._Splat2_ST.xy + v._Splat2_ST.zw);
    float4 layer3 = splat3.sample(splat3Sampler, uv * v._Splat3_ST.xy + v._Splat3_ST.zw);
    TerrainSurface surface;
    surface.albedo = weights.r * layer0.rgb + weights.g * layer1.rgb + weights.b * layer2.rgb + weights.a * layer3.rgb;
    float4 alphas = float4(layer0.a, layer1.a, layer2.a, layer3.a);
    surface.alpha = dot(weights, alphas);
    surface.smoothness = dot(weights, alphas * float4(v._Smoothness0, v._Smoothness1, v._Smoothness2, v._Smoothness3));
    surface.metallic = dot(weights, float4(v._Metallic0, v._Metallic1, v._Metallic2, v._Metallic3));
    surface.coverage = dot(weights, float4(1.0));
    return surface;
}
