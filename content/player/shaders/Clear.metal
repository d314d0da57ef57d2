// Geometry in the flat colour _Color at the depth of its vertices: clears and the flat-colour materials.
struct ClearVertexIn
{
    float4 position [[attribute(0)]];
};
struct ClearValues
{
    float4 _Color;
};
vertex float4 vertexMain(ClearVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    return ZorvaObjectToClip(draw, in.position);
}
fragment float4 fragmentMain(constant ClearValues& values [[buffer(0)]])
{
    return values._Color;
}
