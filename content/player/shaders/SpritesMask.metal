// A sprite mask's shape: fragments at or below the cut-off are discarded so the stencil is left alone there.
struct MaskVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct MaskVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct MaskValues
{
    float _EnableExternalAlpha;
    float _Cutoff;
};
vertex MaskVertexOut vertexMain(MaskVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    MaskVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(MaskVertexOut in [[stage_in]], constant MaskValues& values [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]],
                             texture2d<float> _AlphaTex [[texture(1)]], sampler sampler_AlphaTex [[sampler(1)]])
{
    float alpha = _MainTex.sample(sampler_MainTex, in.uv).a;
    alpha = mix(alpha, _AlphaTex.sample(sampler_AlphaTex, in.uv).r, values._EnableExternalAlpha);
    if (alpha <= values._Cutoff)
        discard_fragment();
    return float4(0.0);
}
