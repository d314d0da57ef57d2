// The lit image from the light buffer, read under the quad's viewport coordinate: LDR buffers hold exp2(-light).
struct DeferredFinalVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct DeferredFinalVertexOut
{
    float4 position [[position]];
    float2 uv;
};
vertex DeferredFinalVertexOut vertexMain(DeferredFinalVertexIn in [[stage_in]],
                                         constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    DeferredFinalVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(DeferredFinalVertexOut in [[stage_in]], texture2d<float> _LightBuffer [[texture(0)]],
                             sampler sampler_LightBuffer [[sampler(0)]])
{
    float4 encoded = _LightBuffer.sample(sampler_LightBuffer, in.uv);
    return float4(-log2(max(encoded.rgb, float3(1.0 / 65536.0))), 1.0);
}
