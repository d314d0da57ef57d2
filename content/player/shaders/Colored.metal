// Vertex colours tinted by _Color, for lines and simple geometry.
struct ColoredVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
};
struct ColoredVertexOut
{
    float4 position [[position]];
    float4 color;
};
struct ColoredVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4 _Color;
};
vertex ColoredVertexOut vertexMain(ColoredVertexIn in [[stage_in]], constant ColoredVertexValues& values [[buffer(0)]])
{
    ColoredVertexOut out;
    out.color = in.color * values._Color;
    out.position = values.zorva_MatrixVP * (values.zorva_ObjectToWorld * in.position);
    return out;
}
fragment float4 fragmentMain(ColoredVertexOut in [[stage_in]])
{
    return in.color;
}
