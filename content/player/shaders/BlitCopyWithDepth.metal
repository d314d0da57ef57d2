// Copies _MainTex at the vertices' texture coordinates and writes the depth _CameraDepthTexture holds there.
struct CopyDepthVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct CopyDepthVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct CopyDepthOut
{
    float4 color [[color(0)]];
    float depth [[depth(any)]];
};
vertex CopyDepthVertexOut vertexMain(CopyDepthVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    CopyDepthVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment CopyDepthOut fragmentMain(CopyDepthVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                                   sampler sampler_MainTex [[sampler(0)]],
                                   texture2d<float> _CameraDepthTexture [[texture(1)]],
                                   sampler sampler_CameraDepthTexture [[sampler(1)]])
{
    CopyDepthOut out;
    out.color = _MainTex.sample(sampler_MainTex, in.uv);
    out.depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, in.uv).r;
    return out;
}
