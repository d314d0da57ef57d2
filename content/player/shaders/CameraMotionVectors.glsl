// The camera's motion under a pixel: its world position rebuilt from the depth texture along the quad's ray
// (the normal holds the world point under each corner), then now against the previous view-projection.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT highp vec3 worldPoint;
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    worldPoint = in_NORMAL0;
    uv = in_TEXCOORD0;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec3 worldPoint;
ZORVA_VARYING_IN highp vec2 uv;
uniform highp sampler2D _CameraDepthTexture;
uniform highp mat4 _NonJitteredVP;
uniform highp mat4 _PreviousVP;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 zorva_OrthoParams;
uniform highp mat4 zorva_WorldToCamera;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp float stored = ZORVA_SAMPLE_2D(_CameraDepthTexture, uv).r;
    // The camera-space z of zorva_WorldToCamera points forward.
    highp vec3 forward = vec3(zorva_WorldToCamera[0][2], zorva_WorldToCamera[1][2], zorva_WorldToCamera[2][2]);
    highp vec3 ray = worldPoint - _WorldSpaceCameraPos;
    highp vec3 world;
    if (zorva_OrthoParams.w > 0.5)
        world = worldPoint + forward * (mix(_ProjectionParams.y, _ProjectionParams.z, stored) - dot(ray, forward));
    else
        world = _WorldSpaceCameraPos + ray * ((1.0 / (_ZBufferParams.z * stored + _ZBufferParams.w)) / dot(ray, forward));
    highp vec4 current = _NonJitteredVP * vec4(world, 1.0);
    highp vec4 previous = _PreviousVP * vec4(world, 1.0);
    ZORVA_FRAG_COLOR = vec4((current.xy / current.w - previous.xy / previous.w) * 0.5, 0.0, 1.0);
#if __VERSION__ >= 300
    gl_FragDepth = stored;
#endif
}
#endif
