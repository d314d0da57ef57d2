// A GI system's albedo or emission at each vertex's lightmap UV in the system atlas (see Meta.glsl).
struct MetaVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord1 [[attribute(5)]];
    float2 texcoord2 [[attribute(6)]];
};
struct MetaVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4 zorva_LightmapST;
    float4 zorva_DynamicLightmapST;
    float4 zorva_MetaVertexControl;
};
struct MetaFragmentValues
{
    float4 _Color;
    float4 _EmissionColor;
    float4 zorva_MetaFragmentControl;
    float zorva_OneOverOutputBoost;
    float zorva_MaxOutputValue;
};
vertex float4 vertexMain(MetaVertexIn in [[stage_in]], constant MetaVertexValues& values [[buffer(0)]])
{
    float2 uv = values.zorva_MetaVertexControl.x > 0.0
                    ? in.texcoord1 * values.zorva_LightmapST.xy + values.zorva_LightmapST.zw
                    : in.texcoord2 * values.zorva_DynamicLightmapST.xy + values.zorva_DynamicLightmapST.zw;
    return values.zorva_MatrixVP * float4(uv, 0.0, 1.0);
}
fragment float4 fragmentMain(constant MetaFragmentValues& values [[buffer(0)]])
{
    if (values.zorva_MetaFragmentControl.x > 0.0)
    {
        float3 albedo = pow(max(values._Color.rgb, float3(0.0)), float3(values.zorva_OneOverOutputBoost));
        return float4(clamp(albedo, float3(0.0), float3(values.zorva_MaxOutputValue)), 1.0);
    }
    if (values.zorva_MetaFragmentControl.y > 0.0)
        return float4(max(values._EmissionColor.rgb, float3(0.0)), 1.0);
    return float4(0.0);
}
