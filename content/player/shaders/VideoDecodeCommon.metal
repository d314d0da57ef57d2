// The vertex stage of every video decode pass, and the BT.601 limited-range conversion in the same fixed steps
// as the CPU converter: (74 Y + 102 Cr - 14240) / 64 and its two siblings, over bytes 0..255.
struct VideoVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct VideoVertexOut
{
    float4 position [[position]];
    float2 uv;
};
vertex VideoVertexOut vertexMain(VideoVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    VideoVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
float3 VideoYCbCrToRGB(float y, float cb, float cr)
{
    float3 bytes = float3(74.0 * y + 102.0 * cr - 14240.0 / 255.0, 74.0 * y - 52.0 * cr - 25.0 * cb + 8672.0 / 255.0,
                          74.0 * y + 127.0 * cb - 17440.0 / 255.0);
    return clamp(bytes / 64.0, 0.0, 1.0);
}
