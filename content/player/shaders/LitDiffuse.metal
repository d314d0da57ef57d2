// Lambert diffuse from one light, dimmed by its shadow under SHADOWS_DEPTH, SHADOWS_SCREEN or SHADOWS_CUBE (see
// LitDiffuse.glsl).
struct LitVertexIn
{
    float4 position [[attribute(0)]];
    float3 normal [[attribute(1)]];
};
struct LitVertexOut
{
    float4 position [[position]];
    float3 worldPosition;
    float3 worldNormal;
    float viewDepth;
};
struct LitVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4x4 zorva_MatrixV;
};
struct LitValues
{
    float4x4 zorva_WorldToShadow0;
    float4 _Color;
    float4 _WorldSpaceLightPos0;
    float4 _LightColor0;
    float4 _LightSplitsNear;
    float4 _LightSplitsFar;
    float4 _LightShadowData;
    float4 _LightPositionRange;
    float4 _LightProjectionParams;
};
vertex LitVertexOut vertexMain(LitVertexIn in [[stage_in]], constant LitVertexValues& values [[buffer(0)]])
{
    float4 world = values.zorva_ObjectToWorld * in.position;
    LitVertexOut out;
    out.worldPosition = world.xyz;
    out.worldNormal = ZorvaUpper3x3(values.zorva_ObjectToWorld) * in.normal;
    out.viewDepth = -(values.zorva_MatrixV * world).z;
    out.position = values.zorva_MatrixVP * world;
    return out;
}
fragment float4 fragmentMain(LitVertexOut in [[stage_in]], constant LitValues& values [[buffer(0)]]
#if defined(SHADOWS_DEPTH)
                             , depth2d<float> _ShadowMapTexture [[texture(0)]],
                             sampler sampler_ShadowMapTexture [[sampler(0)]]
#elif defined(SHADOWS_SCREEN)
                             , texture2d<float> _ShadowMapTexture [[texture(0)]],
                             sampler sampler_ShadowMapTexture [[sampler(0)]]
#elif defined(SHADOWS_CUBE)
                             , depthcube<float> _ShadowMapTexture [[texture(0)]],
                             sampler sampler_ShadowMapTexture [[sampler(0)]]
#endif
)
{
    float3 toLight = values._WorldSpaceLightPos0.xyz - in.worldPosition * values._WorldSpaceLightPos0.w;
    float diffuse = max(0.0, dot(normalize(in.worldNormal), normalize(toLight)));
#if defined(SHADOWS_DEPTH)
    float4 shadowCoord = values.zorva_WorldToShadow0 * float4(in.worldPosition, 1.0);
    float3 coord = shadowCoord.xyz / shadowCoord.w;
    float lit = in.viewDepth >= values._LightSplitsNear.x && in.viewDepth < values._LightSplitsFar.x
                    ? _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, coord.xy, coord.z)
                    : 1.0;
    diffuse *= mix(values._LightShadowData.x, 1.0, lit);
#elif defined(SHADOWS_SCREEN)
    float2 size = float2(_ShadowMapTexture.get_width(), _ShadowMapTexture.get_height());
    diffuse *= _ShadowMapTexture.sample(sampler_ShadowMapTexture, in.position.xy / size).r;
#elif defined(SHADOWS_CUBE)
    float3 fromLight = in.worldPosition - values._LightPositionRange.xyz;
    float3 axes = abs(fromLight);
    float faceDepth = max(axes.x, max(axes.y, axes.z));
    float depth = -values._LightProjectionParams.x + values._LightProjectionParams.y / faceDepth;
    diffuse *= mix(values._LightShadowData.x, 1.0, _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, fromLight, depth));
#endif
    return float4(values._Color.rgb * values._LightColor0.rgb * diffuse, 1.0);
}
