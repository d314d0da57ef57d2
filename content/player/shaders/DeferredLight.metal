// One light from the G-buffer (see DeferredLight.glsl): the pixel's world position rebuilt from the camera's depth
// texture along the ray through it, then the lit shader's Lambert term, dimmed by the light's shadow. LDR light
// buffers hold exp2(-light), so the light is written encoded and multiplied in. The light pre-pass (LIGHT_PREPASS)
// reads its normals texture and leaves the surface colour to the objects' final pass.
struct DeferredLightVertexIn
{
    float4 position [[attribute(0)]];
    float3 normal [[attribute(1)]];
};
struct DeferredLightVertexOut
{
    float4 position [[position]];
    float3 worldPoint;
};
struct DeferredLightVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float _LightAsQuad;
};
struct DeferredLightValues
{
    float4x4 zorva_WorldToCamera;
    float4x4 zorva_WorldToShadow0;
    float4 _LightPos;
    float4 _LightDir;
    float4 _LightColor;
    float4 _ZBufferParams;
    float4 _ProjectionParams;
    float4 zorva_OrthoParams;
    float4 _LightShadowData;
    float4 _LightPositionRange;
    float4 _LightProjectionParams;
    float3 _WorldSpaceCameraPos;
    float _SrcBlend;
};
vertex DeferredLightVertexOut vertexMain(DeferredLightVertexIn in [[stage_in]],
                                         constant DeferredLightVertexValues& v [[buffer(0)]])
{
    float4 world = v.zorva_ObjectToWorld * in.position;
    DeferredLightVertexOut out;
    out.worldPoint = mix(world.xyz, in.normal, v._LightAsQuad);
    out.position = v.zorva_MatrixVP * world;
    return out;
}
fragment float4 fragmentMain(DeferredLightVertexOut in [[stage_in]], constant DeferredLightValues& v [[buffer(0)]],
                             texture2d<float> _CameraDepthTexture [[texture(0)]],
                             sampler sampler_CameraDepthTexture [[sampler(0)]]
#ifdef LIGHT_PREPASS
                             , texture2d<float> _CameraNormalsTexture [[texture(1)]],
                             sampler sampler_CameraNormalsTexture [[sampler(1)]]
#else
                             , texture2d<float> _CameraGBufferTexture0 [[texture(1)]],
                             sampler sampler_CameraGBufferTexture0 [[sampler(1)]],
                             texture2d<float> _CameraGBufferTexture2 [[texture(2)]],
                             sampler sampler_CameraGBufferTexture2 [[sampler(2)]]
#endif
#if defined(SHADOWS_SCREEN)
                             , texture2d<float> _ShadowMapTexture [[texture(3)]],
                             sampler sampler_ShadowMapTexture [[sampler(3)]]
#elif defined(SHADOWS_DEPTH)
                             , depth2d<float> _ShadowMapTexture [[texture(3)]],
                             sampler sampler_ShadowMapTexture [[sampler(3)]]
#elif defined(SHADOWS_CUBE)
                             , depthcube<float> _ShadowMapTexture [[texture(3)]],
                             sampler sampler_ShadowMapTexture [[sampler(3)]]
#endif
)
{
#ifdef LIGHT_PREPASS
    float2 uv = in.position.xy / float2(_CameraNormalsTexture.get_width(), _CameraNormalsTexture.get_height());
    float3 albedo = float3(1.0);
    float3 normal = normalize(_CameraNormalsTexture.sample(sampler_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
#else
    float2 uv = in.position.xy / float2(_CameraGBufferTexture0.get_width(), _CameraGBufferTexture0.get_height());
    float3 albedo = _CameraGBufferTexture0.sample(sampler_CameraGBufferTexture0, uv).rgb;
    float3 normal = normalize(_CameraGBufferTexture2.sample(sampler_CameraGBufferTexture2, uv).rgb * 2.0 - 1.0);
#endif
    float stored = _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv).r;
    // The camera-space z of zorva_WorldToCamera points forward.
    float3 forward = float3(v.zorva_WorldToCamera[0][2], v.zorva_WorldToCamera[1][2], v.zorva_WorldToCamera[2][2]);
    float3 world;
    if (v.zorva_OrthoParams.w > 0.5)
    {
        float eye = mix(v._ProjectionParams.y, v._ProjectionParams.z, stored);
        world = in.worldPoint + forward * (eye - dot(in.worldPoint - v._WorldSpaceCameraPos, forward));
    }
    else
    {
        float eye = 1.0 / (v._ZBufferParams.z * stored + v._ZBufferParams.w);
        float3 ray = in.worldPoint - v._WorldSpaceCameraPos;
        world = v._WorldSpaceCameraPos + ray * (eye / dot(ray, forward));
    }
#ifdef DIRECTIONAL
    float3 toLight = -v._LightDir.xyz;
#else
    float3 toLight = v._LightPos.xyz - world;
#endif
    float diffuse = max(0.0, dot(normal, normalize(toLight)));
#if defined(SHADOWS_SCREEN)
    diffuse *= _ShadowMapTexture.sample(sampler_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH)
    float4 shadowCoord = v.zorva_WorldToShadow0 * float4(world, 1.0);
    float3 coord = shadowCoord.xyz / shadowCoord.w;
    diffuse *= mix(v._LightShadowData.x, 1.0, _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, coord.xy, coord.z));
#elif defined(SHADOWS_CUBE)
    float3 fromLight = world - v._LightPositionRange.xyz;
    float3 axes = abs(fromLight);
    float faceDepth = max(axes.x, max(axes.y, axes.z));
    float depth = -v._LightProjectionParams.x + v._LightProjectionParams.y / faceDepth;
    diffuse *= mix(v._LightShadowData.x, 1.0, _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, fromLight, depth));
#endif
    float3 light = albedo * v._LightColor.rgb * diffuse;
    // _SrcBlend 2 (DstColor): the LDR buffer multiplies the encoded light in.
    return v._SrcBlend > 1.5 ? float4(exp2(-light), 1.0) : float4(light, 1.0);
}
