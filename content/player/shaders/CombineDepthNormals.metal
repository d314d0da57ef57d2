// One pixel of the depth-normals texture from the G-buffer's normal target and the camera's depth texture.
struct CombineVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct CombineVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct CombineValues
{
    float4x4 zorva_WorldToCamera;
    float4 _ZBufferParams;
};
vertex CombineVertexOut vertexMain(CombineVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    CombineVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(CombineVertexOut in [[stage_in]], constant CombineValues& values [[buffer(0)]],
                             texture2d<float> _CameraDepthTexture [[texture(0)]],
                             sampler sampler_CameraDepthTexture [[sampler(0)]],
                             texture2d<float> _CameraGBufferTexture2 [[texture(1)]],
                             sampler sampler_CameraGBufferTexture2 [[sampler(1)]])
{
    float3 world = _CameraGBufferTexture2.sample(sampler_CameraGBufferTexture2, in.uv).rgb * 2.0 - 1.0;
    // Into the view space the depth-normals shader encodes in, whose z points backwards.
    float3 normal = normalize(ZorvaUpper3x3(values.zorva_WorldToCamera) * world) * float3(1.0, 1.0, -1.0);
    float linear = 1.0 / (values._ZBufferParams.x * _CameraDepthTexture.sample(sampler_CameraDepthTexture, in.uv).r +
                          values._ZBufferParams.y);
    float2 encoded = normal.xy / ((normal.z + 1.0) * 1.7777) * 0.5 + 0.5;
    float2 depth = fract(float2(1.0, 255.0) * clamp(linear, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    return float4(encoded, depth);
}
