// The immediate-mode GUI's textured quads: texture times vertex colour, cut by the clip texture at the current
// GUI clip rect (zorva_GUIClipTextureMatrix maps GUI space into the clip texture's inner texels).
struct GUIClipVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
    float2 texcoord0 [[attribute(4)]];
};
struct GUIClipVertexOut
{
    float4 position [[position]];
    float4 color;
    float2 uv;
    float2 clipUV;
};
struct GUIClipVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4x4 zorva_MatrixV;
    float4x4 zorva_GUIClipTextureMatrix;
};
struct GUIClipValues
{
    float _ManualTex2SRGB;
};
vertex GUIClipVertexOut vertexMain(GUIClipVertexIn in [[stage_in]], constant GUIClipVertexValues& values [[buffer(0)]])
{
    float4 world = values.zorva_ObjectToWorld * in.position;
    GUIClipVertexOut out;
    out.color = in.color;
    out.uv = in.texcoord0;
    out.clipUV = (values.zorva_GUIClipTextureMatrix * (values.zorva_MatrixV * world)).xy;
    out.position = values.zorva_MatrixVP * world;
    return out;
}
fragment float4 fragmentMain(GUIClipVertexOut in [[stage_in]], constant GUIClipValues& values [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]],
                             texture2d<float> _GUIClipTexture [[texture(1)]],
                             sampler sampler_GUIClipTexture [[sampler(1)]])
{
    float4 texel = _MainTex.sample(sampler_MainTex, in.uv);
    // In linear colour space the GUI draws without sRGB writes: textures go back to gamma by hand.
    if (values._ManualTex2SRGB > 0.5)
        texel.rgb = max(1.055 * pow(max(texel.rgb, float3(0.0)), float3(0.416666667)) - 0.055, float3(0.0));
    float4 c = texel * in.color;
    c.a *= _GUIClipTexture.sample(sampler_GUIClipTexture, in.clipUV).a;
    return c;
}
