// A probe's reflection of one G-buffer pixel: the view ray off the stored normal, looked up in the probe's cube
// and weighted by the specular colour (target 1) and the fade inside the box's blend distance (alpha, for the
// SrcAlpha blend).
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
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 zorva_OrthoParams;
uniform highp mat4 zorva_WorldToCamera;
#if __VERSION__ >= 300
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraGBufferTexture1;
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp samplerCube zorva_SpecCube0;
uniform highp vec4 zorva_SpecCube0_HDR;
uniform highp vec4 zorva_SpecCube0_BoxMin;
uniform highp vec4 zorva_SpecCube0_BoxMax;
uniform highp vec4 zorva_SpecCube1_ProbePosition;
#endif
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec4 result = vec4(0.0, 0.0, 0.0, 1.0);
#if __VERSION__ >= 300
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture1, 0));
    highp float stored = texture(_CameraDepthTexture, uv).r;
    // The camera-space z of zorva_WorldToCamera points forward.
    highp vec3 forward = vec3(zorva_WorldToCamera[0][2], zorva_WorldToCamera[1][2], zorva_WorldToCamera[2][2]);
    highp vec3 ray = worldPoint - _WorldSpaceCameraPos;
    highp vec3 world;
    if (zorva_OrthoParams.w > 0.5)
        world = worldPoint + forward * (mix(_ProjectionParams.y, _ProjectionParams.z, stored) - dot(ray, forward));
    else
        world = _WorldSpaceCameraPos + ray * ((1.0 / (_ZBufferParams.z * stored + _ZBufferParams.w)) / dot(ray, forward));
    highp vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).rgb * 2.0 - 1.0);
    highp vec3 specular = texture(_CameraGBufferTexture1, uv).rgb;
    highp vec3 direction = reflect(normalize(world - _WorldSpaceCameraPos), normal);
    highp vec4 cube = texture(zorva_SpecCube0, direction);
    highp vec3 decoded = cube.rgb * zorva_SpecCube0_HDR.x;
    // Fades out over the blend distance inside the box.
    highp vec3 inside = min(world - zorva_SpecCube0_BoxMin.xyz, zorva_SpecCube0_BoxMax.xyz - world);
    highp float weight = clamp(min(inside.x, min(inside.y, inside.z)) / zorva_SpecCube1_ProbePosition.w, 0.0, 1.0);
    result = vec4(decoded * specular, weight);
#endif
    ZORVA_FRAG_COLOR = result;
}
#endif
