// The light's shadow attenuation under each pixel (see ScreenSpaceShadows.glsl): the pixel's camera-space position
// from its far-plane ray and linear depth (or the orthographic depth), the cascade the first whose view distances
// (or with SHADOWS_SPLIT_SPHERES whose sphere) hold it, SHADOWS_SINGLE_CASCADE only the first; beyond every cascade
// the pixel is lit.
struct ShadowsVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
    float3 texcoord1 [[attribute(5)]];
};
struct ShadowsVertexOut
{
    float4 position [[position]];
    float2 uv;
    float3 ray;
};
struct ShadowsValues
{
    float4x4 zorva_CameraToWorld;
    float4x4 zorva_WorldToShadow0;
    float4x4 zorva_WorldToShadow1;
    float4x4 zorva_WorldToShadow2;
    float4x4 zorva_WorldToShadow3;
    float4 _ZBufferParams;
    float4 _OrthoDepthScaleOffset;
    float4 zorva_OrthoParams;
    float4 _LightShadowData;
    float4 _LightSplitsNear;
    float4 _LightSplitsFar;
    float4 zorva_ShadowSplitSpheres0;
    float4 zorva_ShadowSplitSpheres1;
    float4 zorva_ShadowSplitSpheres2;
    float4 zorva_ShadowSplitSpheres3;
    float4 zorva_ShadowSplitSqRadii;
    float4 _ShadowOffsets0;
    float4 _ShadowOffsets1;
    float4 _ShadowOffsets2;
    float4 _ShadowOffsets3;
};
vertex ShadowsVertexOut vertexMain(ShadowsVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    ShadowsVertexOut out;
    out.uv = in.texcoord0;
    out.ray = in.texcoord1;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(ShadowsVertexOut in [[stage_in]], constant ShadowsValues& v [[buffer(0)]],
                             texture2d<float> _CameraDepthTexture [[texture(0)]],
                             sampler sampler_CameraDepthTexture [[sampler(0)]],
                             depth2d<float> _ShadowMapTexture [[texture(1)]],
                             sampler sampler_ShadowMapTexture [[sampler(1)]])
{
    float stored = _CameraDepthTexture.sample(sampler_CameraDepthTexture, in.uv).r;
    float3 view = v.zorva_OrthoParams.w > 0.5
                      ? float3(in.ray.xy, v._OrthoDepthScaleOffset.x * stored + v._OrthoDepthScaleOffset.y)
                      : in.ray / (v._ZBufferParams.x * stored + v._ZBufferParams.y);
    float4 world = v.zorva_CameraToWorld * float4(view, 1.0);
#ifdef SHADOWS_SPLIT_SPHERES
    float3 d0 = world.xyz - v.zorva_ShadowSplitSpheres0.xyz;
    float3 d1 = world.xyz - v.zorva_ShadowSplitSpheres1.xyz;
    float3 d2 = world.xyz - v.zorva_ShadowSplitSpheres2.xyz;
    float3 d3 = world.xyz - v.zorva_ShadowSplitSpheres3.xyz;
    float4 inside = float4(float4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)) < v.zorva_ShadowSplitSqRadii);
    float4 weights = inside;
    weights.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
#else
    float4 weights = float4(float4(view.z) >= v._LightSplitsNear) * float4(float4(view.z) < v._LightSplitsFar);
#endif
#ifdef SHADOWS_SINGLE_CASCADE
    weights = float4(weights.x, 0.0, 0.0, 0.0);
#endif
    float4 coord = weights.x * (v.zorva_WorldToShadow0 * world) + weights.y * (v.zorva_WorldToShadow1 * world) +
                   weights.z * (v.zorva_WorldToShadow2 * world) + weights.w * (v.zorva_WorldToShadow3 * world);
    float lit = 1.0;
    if (dot(weights, float4(1.0)) > 0.0)
    {
        float3 position = coord.xyz / coord.w;
#ifdef SHADOWS_SOFT
        lit = 0.25 * (_ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, position.xy + v._ShadowOffsets0.xy,
                                                       position.z + v._ShadowOffsets0.z) +
                      _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, position.xy + v._ShadowOffsets1.xy,
                                                       position.z + v._ShadowOffsets1.z) +
                      _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, position.xy + v._ShadowOffsets2.xy,
                                                       position.z + v._ShadowOffsets2.z) +
                      _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, position.xy + v._ShadowOffsets3.xy,
                                                       position.z + v._ShadowOffsets3.z));
#else
        lit = _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, position.xy, position.z);
#endif
    }
    lit = mix(v._LightShadowData.x, 1.0, lit);
    return float4(lit, lit, lit, 1.0);
}
