// Shared by the text shaders (the twin of ZorvaTextCommon.glsl): the vertex stage (canvas-space position kept
// for clipping, the bold sign the layout writes) and the coverage of the clip rectangle under the clip keywords,
// whose values the fragment stages read at buffer 1.
struct TextVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
    float2 texcoord0 [[attribute(4)]];
    float2 texcoord1 [[attribute(5)]];
};
struct TextVertexOut
{
    float4 position [[position]];
    float4 color;
    float2 uv;
    float2 canvasPosition;
    float bold;
};
struct ZorvaTextClip
{
    float4 _ClipRect;
    float _ClipSoftnessX;
    float _ClipSoftnessY;
};
vertex TextVertexOut vertexMain(TextVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    TextVertexOut out;
    out.color = in.color;
    out.uv = in.texcoord0;
    out.canvasPosition = in.position.xy;
    // The vertex pass writes a bold character's scale into the second coordinates negated; a mesh without
    // them reads 0 (regular).
    out.bold = in.texcoord1.y < 0.0 ? 1.0 : 0.0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
// 1 inside the clip rectangle, falling to 0 over the softness at its edges; 1 everywhere without a clip keyword.
float ClipCoverage(constant ZorvaTextClip& clip, float2 canvasPosition)
{
#if defined(ZORVA_TEXT_CLIP_SOFT) || defined(ZORVA_TEXT_CLIP_RECT) || defined(ZORVA_TEXT_CLIP_ALPHA)
    float2 softness = max(float2(clip._ClipSoftnessX, clip._ClipSoftnessY), float2(0.0001));
    float2 inside = clamp((canvasPosition - clip._ClipRect.xy) / softness, 0.0, 1.0) *
                    clamp((clip._ClipRect.zw - canvasPosition) / softness, 0.0, 1.0);
    return inside.x * inside.y;
#else
    return 1.0;
#endif
}
