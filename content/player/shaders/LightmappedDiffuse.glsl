// The lightmap texel under the fragment (zorva_Lightmap at uv1 * zorva_LightmapST.xy + zorva_LightmapST.zw)
// times _Color; with DYNAMICLIGHTMAP_ON the real-time GI irradiance (zorva_DynamicLightmap at uv2 *
// zorva_DynamicLightmapST.xy + zorva_DynamicLightmapST.zw, linear, shared-exponent) times _Color; with neither,
// _Color.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
#ifdef LIGHTMAP_ON
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD1;
uniform highp vec4 zorva_LightmapST;
ZORVA_VARYING_OUT highp vec2 lightmapUV;
#endif
#ifdef DYNAMICLIGHTMAP_ON
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD2;
uniform highp vec4 zorva_DynamicLightmapST;
ZORVA_VARYING_OUT highp vec2 dynamicLightmapUV;
#endif
void main()
{
#ifdef LIGHTMAP_ON
    lightmapUV = in_TEXCOORD1 * zorva_LightmapST.xy + zorva_LightmapST.zw;
#endif
#ifdef DYNAMICLIGHTMAP_ON
    dynamicLightmapUV = in_TEXCOORD2 * zorva_DynamicLightmapST.xy + zorva_DynamicLightmapST.zw;
#endif
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
#ifdef LIGHTMAP_ON
uniform lowp sampler2D zorva_Lightmap;
ZORVA_VARYING_IN highp vec2 lightmapUV;
#endif
#ifdef DYNAMICLIGHTMAP_ON
uniform highp sampler2D zorva_DynamicLightmap;
ZORVA_VARYING_IN highp vec2 dynamicLightmapUV;
#endif
ZORVA_FRAGMENT_OUTPUT
void main()
{
#if defined(DYNAMICLIGHTMAP_ON)
    ZORVA_FRAG_COLOR = vec4(ZORVA_SAMPLE_2D(zorva_DynamicLightmap, dynamicLightmapUV).rgb * _Color.rgb, 1.0);
#elif defined(LIGHTMAP_ON)
    ZORVA_FRAG_COLOR = vec4(ZORVA_SAMPLE_2D(zorva_Lightmap, lightmapUV).rgb * _Color.rgb, 1.0);
#else
    ZORVA_FRAG_COLOR = vec4(_Color.rgb, 1.0);
#endif
}
#endif
