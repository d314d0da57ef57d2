// Canvas vertices arrive in canvas space; the clip rectangle is in the same space. With ZORVA_UI_ETC1 the
// alpha comes from _AlphaTex (textures whose format keeps no alpha).
struct UIVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
    float2 texcoord0 [[attribute(4)]];
};
struct UIVertexOut
{
    float4 position [[position]];
    float4 color;
    float2 uv;
    float2 canvasPosition;
};
struct UIValues
{
    float4 _Color;
    float4 _TextureSampleAdd;
    float4 _ClipRect;
};
vertex UIVertexOut vertexMain(UIVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    UIVertexOut out;
    out.color = in.color;
    out.uv = in.texcoord0;
    out.canvasPosition = in.position.xy;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(UIVertexOut in [[stage_in]], constant UIValues& values [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]]
#ifdef ZORVA_UI_ETC1
                             , texture2d<float> _AlphaTex [[texture(1)]], sampler sampler_AlphaTex [[sampler(1)]]
#endif
)
{
    float4 t = _MainTex.sample(sampler_MainTex, in.uv);
#ifdef ZORVA_UI_ETC1
    t.a = _AlphaTex.sample(sampler_AlphaTex, in.uv).r;
#endif
    float4 c = (t + values._TextureSampleAdd) * in.color;
#ifdef ZORVA_UI_CLIP_RECT
    float2 inside = step(values._ClipRect.xy, in.canvasPosition) * step(in.canvasPosition, values._ClipRect.zw);
    c.a *= inside.x * inside.y;
#endif
#ifdef ZORVA_UI_ALPHACLIP
    if (c.a < 0.001)
        discard_fragment();
#endif
    return c;
}
