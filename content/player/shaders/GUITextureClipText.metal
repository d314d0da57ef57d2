// The immediate-mode GUI's text: vertex colour times _Color, its alpha times the atlas coverage and the clip
// texture at the current GUI clip rect.
struct GUIClipTextVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
    float2 texcoord0 [[attribute(4)]];
};
struct GUIClipTextVertexOut
{
    float4 position [[position]];
    float4 color;
    float2 uv;
    float2 clipUV;
};
struct GUIClipTextVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4x4 zorva_MatrixV;
    float4x4 zorva_GUIClipTextureMatrix;
};
struct GUIClipTextValues
{
    float4 _Color;
};
vertex GUIClipTextVertexOut vertexMain(GUIClipTextVertexIn in [[stage_in]],
                                       constant GUIClipTextVertexValues& values [[buffer(0)]])
{
    float4 world = values.zorva_ObjectToWorld * in.position;
    GUIClipTextVertexOut out;
    out.color = in.color;
    out.uv = in.texcoord0;
    out.clipUV = (values.zorva_GUIClipTextureMatrix * (values.zorva_MatrixV * world)).xy;
    out.position = values.zorva_MatrixVP * world;
    return out;
}
fragment float4 fragmentMain(GUIClipTextVertexOut in [[stage_in]], constant GUIClipTextValues& values [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]],
                             texture2d<float> _GUIClipTexture [[texture(1)]],
                             sampler sampler_GUIClipTexture [[sampler(1)]])
{
    float4 c = in.color * values._Color;
    c.a *= _MainTex.sample(sampler_MainTex, in.uv).a * _GUIClipTexture.sample(sampler_GUIClipTexture, in.clipUV).a;
    return c;
}
