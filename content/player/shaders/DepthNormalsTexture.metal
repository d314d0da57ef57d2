// View-space normal and linear depth of an opaque surface: the normal's x and y over (z + 1), scaled by 1 / 1.7777
// into 0..1; the depth (view distance over the far plane) in two 8-bit parts, the finer one in alpha.
struct DepthNormalsVertexIn
{
    float4 position [[attribute(0)]];
    float3 normal [[attribute(1)]];
};
struct DepthNormalsVertexOut
{
    float4 position [[position]];
    float4 normalDepth;
};
struct DepthNormalsVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4x4 zorva_MatrixV;
    float4 _ProjectionParams;
};
vertex DepthNormalsVertexOut vertexMain(DepthNormalsVertexIn in [[stage_in]],
                                        constant DepthNormalsVertexValues& v [[buffer(0)]])
{
    float4 world = v.zorva_ObjectToWorld * in.position;
    float4 view = v.zorva_MatrixV * world;
    DepthNormalsVertexOut out;
    out.normalDepth.xyz = ZorvaUpper3x3(v.zorva_MatrixV) * (ZorvaUpper3x3(v.zorva_ObjectToWorld) * in.normal);
    out.normalDepth.w = -view.z * v._ProjectionParams.w;
    out.position = v.zorva_MatrixVP * world;
    return out;
}
fragment float4 fragmentMain(DepthNormalsVertexOut in [[stage_in]])
{
    float3 normal = normalize(in.normalDepth.xyz);
    float2 encoded = normal.xy / ((normal.z + 1.0) * 1.7777) * 0.5 + 0.5;
    float2 depth = fract(float2(1.0, 255.0) * clamp(in.normalDepth.w, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    return float4(encoded, depth);
}
