// The lit shader's surface for deferred shading: albedo in target 0, no specular in target 1, the world normal
// (0..1) in target 2, and in target 3 the emission the lights add to, none, written for the light buffer's
// encoding (exp2 of minus the emission in LDR, so 1).
struct DeferredVertexIn
{
    float4 position [[attribute(0)]];
    float3 normal [[attribute(1)]];
};
struct DeferredVertexOut
{
    float4 position [[position]];
    float3 worldNormal;
};
struct DeferredValues
{
    float4 _Color;
};
struct GBuffer
{
    float4 gbuffer0 [[color(0)]];
    float4 gbuffer1 [[color(1)]];
    float4 gbuffer2 [[color(2)]];
    float4 gbuffer3 [[color(3)]];
};
vertex DeferredVertexOut vertexMain(DeferredVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    DeferredVertexOut out;
    out.worldNormal = ZorvaUpper3x3(draw.zorva_ObjectToWorld) * in.normal;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment GBuffer fragmentMain(DeferredVertexOut in [[stage_in]], constant DeferredValues& values [[buffer(0)]])
{
    GBuffer out;
    out.gbuffer0 = float4(values._Color.rgb, 1.0);
    out.gbuffer1 = float4(0.0);
    out.gbuffer2 = float4(normalize(in.worldNormal) * 0.5 + 0.5, 1.0);
#ifdef ZORVA_HDR_ON
    out.gbuffer3 = float4(0.0);
#else
    out.gbuffer3 = float4(1.0);
#endif
    return out;
}
