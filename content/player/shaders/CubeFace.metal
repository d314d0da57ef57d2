// Shared by the cube utilities: the face quad's vertices carry the direction of their texel in the texture
// coordinates.
struct CubeFaceVertexIn
{
    float4 position [[attribute(0)]];
    float3 texcoord0 [[attribute(4)]];
};
struct CubeFaceVertexOut
{
    float4 position [[position]];
    float3 direction;
};
vertex CubeFaceVertexOut vertexMain(CubeFaceVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    CubeFaceVertexOut out;
    out.direction = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
