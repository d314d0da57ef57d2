// The lightmap texel under the fragment times _Color, the real-time GI irradiance with DYNAMICLIGHTMAP_ON, else
// _Color (see LightmappedDiffuse.glsl).
struct LightmappedVertexIn
{
    float4 position [[attribute(0)]];
#ifdef LIGHTMAP_ON
    float2 texcoord1 [[attribute(5)]];
#endif
#ifdef DYNAMICLIGHTMAP_ON
    float2 texcoord2 [[attribute(6)]];
#endif
};
struct LightmappedVertexOut
{
    float4 position [[position]];
    float2 lightmapUV;
    float2 dynamicLightmapUV;
};
struct LightmappedVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4 zorva_LightmapST;
    float4 zorva_DynamicLightmapST;
};
struct LightmappedFragmentValues
{
    float4 _Color;
};
vertex LightmappedVertexOut vertexMain(LightmappedVertexIn in [[stage_in]],
                                       constant LightmappedVertexValues& values [[buffer(0)]])
{
    LightmappedVertexOut out;
    out.lightmapUV = float2(0.0);
    out.dynamicLightmapUV = float2(0.0);
#ifdef LIGHTMAP_ON
    out.lightmapUV = in.texcoord1 * values.zorva_LightmapST.xy + values.zorva_LightmapST.zw;
#endif
#ifdef DYNAMICLIGHTMAP_ON
    out.dynamicLightmapUV = in.texcoord2 * values.zorva_DynamicLightmapST.xy + values.zorva_DynamicLightmapST.zw;
#endif
    out.position = values.zorva_MatrixVP * (values.zorva_ObjectToWorld * in.position);
    return out;
}
fragment float4 fragmentMain(LightmappedVertexOut in [[stage_in]], constant LightmappedFragmentValues& values [[buffer(0)]]
#if defined(DYNAMICLIGHTMAP_ON)
                             , texture2d<float> zorva_DynamicLightmap [[texture(0)]],
                             sampler samplerzorva_DynamicLightmap [[sampler(0)]]
#elif defined(LIGHTMAP_ON)
                             , texture2d<float> zorva_Lightmap [[texture(0)]], sampler samplerzorva_Lightmap [[sampler(0)]]
#endif
)
{
#if defined(DYNAMICLIGHTMAP_ON)
    return float4(zorva_DynamicLightmap.sample(samplerzorva_DynamicLightmap, in.dynamicLightmapUV).rgb * values._Color.rgb,
                  1.0);
#elif defined(LIGHTMAP_ON)
    return float4(zorva_Lightmap.sample(samplerzorva_Lightmap, in.lightmapUV).rgb * values._Color.rgb, 1.0);
#else
    return float4(values._Color.rgb, 1.0);
#endif
}
