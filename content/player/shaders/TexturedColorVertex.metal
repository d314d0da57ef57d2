// The vertex stage of textured, vertex-coloured geometry (halos, lens flares): colour and first texture
// coordinate passed on, the position through the object-to-world and view-projection matrices.
struct TexturedColorVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
    float2 texcoord0 [[attribute(4)]];
};
struct TexturedColorVertexOut
{
    float4 position [[position]];
    float4 color;
    float2 uv;
};
vertex TexturedColorVertexOut vertexMain(TexturedColorVertexIn in [[stage_in]],
                                         constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    TexturedColorVertexOut out;
    out.color = in.color;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
