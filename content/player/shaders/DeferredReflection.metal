// A probe's reflection of one G-buffer pixel: the view ray off the stored normal, looked up in the probe's cube and
// weighted by the specular colour (target 1) and the fade inside the box's blend distance (alpha, for the SrcAlpha
// blend).
struct DeferredReflectionVertexIn
{
    float4 position [[attribute(0)]];
    float3 normal [[attribute(1)]];
};
struct DeferredReflectionVertexOut
{
    float4 position [[position]];
    float3 worldPoint;
};
struct DeferredReflectionVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float _LightAsQuad;
};
struct DeferredReflectionValues
{
    float4x4 zorva_WorldToCamera;
    float4 _ZBufferParams;
    float4 _ProjectionParams;
    float4 zorva_OrthoParams;
    float4 zorva_SpecCube0_HDR;
    float4 zorva_SpecCube0_BoxMin;
    float4 zorva_SpecCube0_BoxMax;
    float4 zorva_SpecCube1_ProbePosition;
    float3 _WorldSpaceCameraPos;
};
vertex DeferredReflectionVertexOut vertexMain(DeferredReflectionVertexIn in [[stage_in]],
                                              constant DeferredReflectionVertexValues& v [[buffer(0)]])
{
    float4 world = v.zorva_ObjectToWorld * in.position;
    DeferredReflectionVertexOut out;
    out.worldPoint = mix(world.xyz, in.normal, v._LightAsQuad);
    out.position = v.zorva_MatrixVP * world;
    return out;
}
fragment float4 fragmentMain(DeferredReflectionVertexOut in [[stage_in]], constant DeferredReflectionValues& v [[buffer(0)]],
                             texture2d<float> _CameraDepthTexture [[texture(0)]],
                             sampler sampler_CameraDepthTexture [[sampler(0)]],
                             texture2d<float> _CameraGBufferTexture1 [[texture(1)]],
                             sampler sampler_CameraGBufferTexture1 [[sampler(1)]],
                             texture2d<float> _CameraGBufferTexture2 [[texture(2)]],
                             sampler sampler_CameraGBufferTexture2 [[sampler(2)]],
                             texturecube<float> zorva_SpecCube0 [[texture(3)]],
                             sampler samplerzorva_SpecCube0 [[sampler(3)]])
{
    float2 uv = in.position.xy / float2(_CameraGBufferTexture1.get_width(), _CameraGBufferTexture1.get_height());
    float stored = _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv).r;
    // The camera-space z of zorva_WorldToCamera points forward.
    float3 forward = float3(v.zorva_WorldToCamera[0][2], v.zorva_WorldToCamera[1][2], v.zorva_WorldToCamera[2][2]);
    float3 ray = in.worldPoint - v._WorldSpaceCameraPos;
    float3 world;
    if (v.zorva_OrthoParams.w > 0.5)
        world = in.worldPoint + forward * (mix(v._ProjectionParams.y, v._ProjectionParams.z, stored) - dot(ray, forward));
    else
        world = v._WorldSpaceCameraPos + ray * ((1.0 / (v._ZBufferParams.z * stored + v._ZBufferParams.w)) / dot(ray, forward));
    float3 normal = normalize(_CameraGBufferTexture2.sample(sampler_CameraGBufferTexture2, uv).rgb * 2.0 - 1.0);
    float3 specular = _CameraGBufferTexture1.sample(sampler_CameraGBufferTexture1, uv).rgb;
    float3 direction = reflect(normalize(world - v._WorldSpaceCameraPos), normal);
    float3 decoded = zorva_SpecCube0.sample(samplerzorva_SpecCube0, direction).rgb * v.zorva_SpecCube0_HDR.x;
    // Fades out over the blend distance inside the box.
    float3 inside = min(world - v.zorva_SpecCube0_BoxMin.xyz, v.zorva_SpecCube0_BoxMax.xyz - world);
    float weight = clamp(min(inside.x, min(inside.y, inside.z)) / v.zorva_SpecCube1_ProbePosition.w, 0.0, 1.0);
    return float4(decoded * specular, weight);
}
