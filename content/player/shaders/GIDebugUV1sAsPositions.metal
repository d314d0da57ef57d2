// The vertex's lightmap coordinates (a terrain's are its first texture coordinates) through the static
// (_StaticUV1 set) or realtime lightmap scale-offset, placed over the overlay's 0..1 square; _Color flat.
struct UVPositionsVertexIn
{
    float2 texcoord0 [[attribute(4)]];
};
struct UVPositionsVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4 zorva_LightmapST;
    float4 zorva_DynamicLightmapST;
    float _StaticUV1;
};
struct UVPositionsValues
{
    float4 _Color;
};
vertex float4 vertexMain(UVPositionsVertexIn in [[stage_in]], constant UVPositionsVertexValues& v [[buffer(0)]])
{
    float4 st = v._StaticUV1 > 0.0 ? v.zorva_LightmapST : v.zorva_DynamicLightmapST;
    float2 uv = in.texcoord0 * st.xy + st.zw;
    return v.zorva_MatrixVP * (v.zorva_ObjectToWorld * float4(uv, 0.0, 1.0));
}
fragment float4 fragmentMain(constant UVPositionsValues& values [[buffer(0)]])
{
    return values._Color;
}
