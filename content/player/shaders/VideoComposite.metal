// The frame at the vertices' texture coordinates, its alpha scaled by _AlphaParam. Frames are drawn for one
// eye, so the right eye's offset is not applied here.
struct CompositeVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct CompositeVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct CompositeValues
{
    float4 _RightEyeUVOffset;
    float _AlphaParam;
};
vertex CompositeVertexOut vertexMain(CompositeVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    CompositeVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(CompositeVertexOut in [[stage_in]], constant CompositeValues& values [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    float4 colour = _MainTex.sample(sampler_MainTex, in.uv);
    return float4(colour.rgb, colour.a * values._AlphaParam);
}
