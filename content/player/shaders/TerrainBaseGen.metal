// One base-map texel: the four layers of this pass weighed by the channels of _Control (red to alpha for _Splat0
// to _Splat3, each tiled by its _ST over the terrain), their smoothness (_Smoothness scaling the texture's alpha,
// as the splat passes take it) weighed the same way into alpha.
struct BaseGenVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct BaseGenVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct BaseGenValues
{
    float4 _Splat0_ST;
    float4 _Splat1_ST;
    float4 _Splat2_ST;
    float4 _Splat3_ST;
    float _Smoothness0;
    float _Smoothness1;
    float _Smoothness2;
    float _Smoothness3;
};
vertex BaseGenVertexOut vertexMain(BaseGenVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    BaseGenVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(BaseGenVertexOut in [[stage_in]], constant BaseGenValues& v [[buffer(0)]],
                             texture2d<float> _Control [[texture(0)]], sampler sampler_Control [[sampler(0)]],
                             texture2d<float> _Splat0 [[texture(1)]], sampler sampler_Splat0 [[sampler(1)]],
                             texture2d<float> _Splat1 [[texture(2)]], sampler sampler_Splat1 [[sampler(2)]],
                             texture2d<float> _Splat2 [[texture(3)]], sampler sampler_Splat2 [[sampler(3)]],
                             texture2d<float> _Splat3 [[texture(4)]], sampler sampler_Splat3 [[sampler(4)]])
{
    float2 uv = in.uv;
    float4 weights = _Control.sample(sampler_Control, uv);
    float4 layer0 = _Splat0.sample(sampler_Splat0, uv * v._Splat0_ST.xy + v._Splat0_ST.zw);
    float4 layer1 = _Splat1.sample(sampler_Splat1, uv * v._Splat1_ST.xy + v._Splat1_ST.zw);
    float4 layer2 = _Splat2.sample(sampler_Splat2, uv * v._Splat2_ST.xy + v._Splat2_ST.zw);
    float4 layer3 = _Splat3.sample(sampler_Splat3, uv * v._Splat3_ST.xy + v._Splat3_ST.zw);
    float3 colour = weights.r * layer0.rgb + weights.g * layer1.rgb + weights.b * layer2.rgb + weights.a * layer3.rgb;
    float4 alphas = float4(layer0.a, layer1.a, layer2.a, layer3.a);
    float smoothness = dot(weights, alphas * float4(v._Smoothness0, v._Smoothness1, v._Smoothness2, v._Smoothness3));
    return float4(colour, smoothness);
}
