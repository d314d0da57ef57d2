// One light from the G-buffer: the pixel's world position rebuilt from the camera's depth texture along the ray
// through it (the quad's normal holds the world point under each corner; a light shape's own vertices give
// it), then the same Lambert term as the lit shader's forward passes: a directional light by its direction,
// others by the direction to their position, without falloff, dimmed by the light's shadow. LDR light buffers
// hold exp2(-light), so the light is written encoded and multiplied in. The light pre-pass (LIGHT_PREPASS)
// reads its normals texture and leaves the surface colour to the objects' final pass.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
uniform highp float _LightAsQuad;
ZORVA_VARYING_OUT highp vec3 worldPoint;
void main()
{
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
    worldPoint = mix(world.xyz, in_NORMAL0, _LightAsQuad);
    gl_Position = zorva_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec3 worldPoint;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _SrcBlend;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 zorva_OrthoParams;
uniform highp mat4 zorva_WorldToCamera;
#if __VERSION__ >= 300
uniform highp sampler2D _CameraDepthTexture;
#ifdef LIGHT_PREPASS
uniform highp sampler2D _CameraNormalsTexture;
#else
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp sampler2D _CameraGBufferTexture2;
#endif
uniform highp vec4 _LightShadowData;
#ifdef SHADOWS_SCREEN
uniform highp sampler2D _ShadowMapTexture;
#endif
#ifdef SHADOWS_DEPTH
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 zorva_WorldToShadow0;
#endif
#ifdef SHADOWS_CUBE
uniform highp samplerCubeShadow _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightProjectionParams;
#endif
#endif
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec3 light = vec3(0.0);
#if __VERSION__ >= 300
#ifdef LIGHT_PREPASS
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp vec3 albedo = vec3(1.0);
    highp vec3 normal = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
#else
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture0, 0));
    highp vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
    highp vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).rgb * 2.0 - 1.0);
#endif
    highp float stored = texture(_CameraDepthTexture, uv).r;
    // The camera-space z of zorva_WorldToCamera points forward.
    highp vec3 forward = vec3(zorva_WorldToCamera[0][2], zorva_WorldToCamera[1][2], zorva_WorldToCamera[2][2]);
    highp vec3 world;
    if (zorva_OrthoParams.w > 0.5)
    {
        highp float eye = mix(_ProjectionParams.y, _ProjectionParams.z, stored);
        world = worldPoint + forward * (eye - dot(worldPoint - _WorldSpaceCameraPos, forward));
    }
    else
    {
        highp float eye = 1.0 / (_ZBufferParams.z * stored + _ZBufferParams.w);
        highp vec3 ray = worldPoint - _WorldSpaceCameraPos;
        world = _WorldSpaceCameraPos + ray * (eye / dot(ray, forward));
    }
#ifdef DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - world;
#endif
    highp float diffuse = max(0.0, dot(normal, normalize(toLight)));
#ifdef SHADOWS_SCREEN
    diffuse *= texture(_ShadowMapTexture, uv).r;
#endif
#ifdef SHADOWS_DEPTH
    highp vec4 shadowCoord = zorva_WorldToShadow0 * vec4(world, 1.0);
    diffuse *= mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w));
#endif
#ifdef SHADOWS_CUBE
    highp vec3 fromLight = world - _LightPositionRange.xyz;
    highp vec3 axes = abs(fromLight);
    highp float faceDepth = max(axes.x, max(axes.y, axes.z));
    highp float depth = -_LightProjectionParams.x + _LightProjectionParams.y / faceDepth;
    diffuse *= mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, vec4(fromLight, depth)));
#endif
    light = albedo * _LightColor.rgb * diffuse;
#endif
    // _SrcBlend 2 (DstColor): the LDR buffer multiplies the encoded light in.
    ZORVA_FRAG_COLOR = _SrcBlend > 1.5 ? vec4(exp2(-light), 1.0) : vec4(light, 1.0);
}
#endif
