// The vertex stage of the blits that draw a quad over their target: the texture coordinates passed on.
struct BlitVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct BlitVertexOut
{
    float4 position [[position]];
    float2 uv;
};
vertex BlitVertexOut vertexMain(BlitVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    BlitVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
