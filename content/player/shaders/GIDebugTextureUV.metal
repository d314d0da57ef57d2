// _MainTex at the vertex's texture coordinates, through the lightmap scale-offset of the static (_StaticUV1 set)
// or realtime set. _Decode_HDR.x of 5 decodes RGBM of range 5; _ConvertToLinearSpace shows linear data on a
// gamma-space target; _Exposure scales by 2 to its power. Opaque.
struct TextureUVVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct TextureUVVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct TextureUVVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4 zorva_LightmapST;
    float4 zorva_DynamicLightmapST;
    float _StaticUV1;
};
struct TextureUVValues
{
    float4 _Decode_HDR;
    float _ConvertToLinearSpace;
    float _Exposure;
};
vertex TextureUVVertexOut vertexMain(TextureUVVertexIn in [[stage_in]], constant TextureUVVertexValues& v [[buffer(0)]])
{
    float4 st = v._StaticUV1 > 0.0 ? v.zorva_LightmapST : v.zorva_DynamicLightmapST;
    TextureUVVertexOut out;
    out.uv = in.texcoord0 * st.xy + st.zw;
    out.position = v.zorva_MatrixVP * (v.zorva_ObjectToWorld * in.position);
    return out;
}
fragment float4 fragmentMain(TextureUVVertexOut in [[stage_in]], constant TextureUVValues& values [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    float4 texel = _MainTex.sample(sampler_MainTex, in.uv);
    float3 colour = values._Decode_HDR.x == 5.0 ? texel.rgb * texel.a * 5.0 : texel.rgb;
    if (values._ConvertToLinearSpace > 0.0)
        colour = pow(max(colour, float3(0.0)), float3(1.0 / 2.2));
    return float4(colour * exp2(values._Exposure), 1.0);
}
