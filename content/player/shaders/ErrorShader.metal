// Opaque magenta: what a shader that cannot run on the device draws.
struct ErrorVertexIn
{
    float4 position [[attribute(0)]];
};
vertex float4 vertexMain(ErrorVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    return ZorvaObjectToClip(draw, in.position);
}
fragment float4 fragmentMain()
{
    return float4(1.0, 0.0, 1.0, 1.0);
}
