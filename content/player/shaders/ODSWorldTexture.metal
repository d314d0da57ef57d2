// World-space position of an opaque surface, one float per axis.
struct ODSVertexIn
{
    float4 position [[attribute(0)]];
};
struct ODSVertexOut
{
    float4 position [[position]];
    float3 worldPosition;
};
vertex ODSVertexOut vertexMain(ODSVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    float4 world = draw.zorva_ObjectToWorld * in.position;
    ODSVertexOut out;
    out.worldPosition = world.xyz;
    out.position = draw.zorva_MatrixVP * world;
    return out;
}
fragment float4 fragmentMain(ODSVertexOut in [[stage_in]])
{
    return float4(in.worldPosition, 1.0);
}
