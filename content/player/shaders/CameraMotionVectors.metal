// The camera's motion under a pixel: its world position rebuilt from the depth texture along the quad's ray (the
// normal holds the world point under each corner), then now against the previous view-projection.
struct CameraMotionVertexIn
{
    float4 position [[attribute(0)]];
    float3 normal [[attribute(1)]];
    float2 texcoord0 [[attribute(4)]];
};
struct CameraMotionVertexOut
{
    float4 position [[position]];
    float3 worldPoint;
    float2 uv;
};
struct CameraMotionValues
{
    float4x4 _NonJitteredVP;
    float4x4 _PreviousVP;
    float4x4 zorva_WorldToCamera;
    float4 _ZBufferParams;
    float4 _ProjectionParams;
    float4 zorva_OrthoParams;
    float3 _WorldSpaceCameraPos;
};
struct CameraMotionOut
{
    float4 color [[color(0)]];
    float depth [[depth(any)]];
};
vertex CameraMotionVertexOut vertexMain(CameraMotionVertexIn in [[stage_in]],
                                        constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    CameraMotionVertexOut out;
    out.worldPoint = in.normal;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment CameraMotionOut fragmentMain(CameraMotionVertexOut in [[stage_in]], constant CameraMotionValues& v [[buffer(0)]],
                                      texture2d<float> _CameraDepthTexture [[texture(0)]],
                                      sampler sampler_CameraDepthTexture [[sampler(0)]])
{
    float stored = _CameraDepthTexture.sample(sampler_CameraDepthTexture, in.uv).r;
    // The camera-space z of zorva_WorldToCamera points forward.
    float3 forward = float3(v.zorva_WorldToCamera[0][2], v.zorva_WorldToCamera[1][2], v.zorva_WorldToCamera[2][2]);
    float3 ray = in.worldPoint - v._WorldSpaceCameraPos;
    float3 world;
    if (v.zorva_OrthoParams.w > 0.5)
        world = in.worldPoint + forward * (mix(v._ProjectionParams.y, v._ProjectionParams.z, stored) - dot(ray, forward));
    else
        world = v._WorldSpaceCameraPos + ray * ((1.0 / (v._ZBufferParams.z * stored + v._ZBufferParams.w)) / dot(ray, forward));
    float4 current = v._NonJitteredVP * float4(world, 1.0);
    float4 previous = v._PreviousVP * float4(world, 1.0);
    CameraMotionOut out;
    out.color = float4((current.xy / current.w - previous.xy / previous.w) * 0.5, 0.0, 1.0);
    out.depth = stored;
    return out;
}
