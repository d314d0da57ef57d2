// Writes no colour: the pass exists for its stencil operations.
struct StencilVertexIn
{
    float4 position [[attribute(0)]];
};
vertex float4 vertexMain(StencilVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    return ZorvaObjectToClip(draw, in.position);
}
fragment float4 fragmentMain()
{
    return float4(1.0);
}
