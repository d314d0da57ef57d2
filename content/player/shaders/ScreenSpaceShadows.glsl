// The light's shadow attenuation under each pixel. The pixel's camera-space position is its far-plane ray (the
// quad's second texture coordinate, camera space with +z forward) scaled by its linear depth, or for an
// orthographic camera the ray's x and y at the view depth _OrthoDepthScaleOffset makes of the stored one. The
// cascade is the first whose view distances hold the pixel, or with SHADOWS_SPLIT_SPHERES the first whose sphere
// does; SHADOWS_SINGLE_CASCADE has only the first. Beyond every cascade the pixel is lit.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VERTEX_INPUT highp vec3 in_TEXCOORD1;
ZORVA_VARYING_OUT highp vec2 uv;
ZORVA_VARYING_OUT highp vec3 ray;
void main()
{
    uv = in_TEXCOORD0;
    ray = in_TEXCOORD1;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_VARYING_IN highp vec3 ray;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _OrthoDepthScaleOffset;
uniform highp vec4 zorva_OrthoParams;
uniform highp mat4 zorva_CameraToWorld;
uniform highp vec4 _LightShadowData;
#if __VERSION__ >= 300
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 zorva_WorldToShadow0;
uniform highp mat4 zorva_WorldToShadow1;
uniform highp mat4 zorva_WorldToShadow2;
uniform highp mat4 zorva_WorldToShadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 zorva_ShadowSplitSpheres0;
uniform highp vec4 zorva_ShadowSplitSpheres1;
uniform highp vec4 zorva_ShadowSplitSpheres2;
uniform highp vec4 zorva_ShadowSplitSpheres3;
uniform highp vec4 zorva_ShadowSplitSqRadii;
#ifdef SHADOWS_SOFT
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
#endif
#endif
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp float lit = 1.0;
#if __VERSION__ >= 300
    highp float stored = texture(_CameraDepthTexture, uv).r;
    highp vec3 view = zorva_OrthoParams.w > 0.5
                          ? vec3(ray.xy, _OrthoDepthScaleOffset.x * stored + _OrthoDepthScaleOffset.y)
                          : ray / (_ZBufferParams.x * stored + _ZBufferParams.y);
    highp vec4 world = zorva_CameraToWorld * vec4(view, 1.0);
#ifdef SHADOWS_SPLIT_SPHERES
    highp vec3 d0 = world.xyz - zorva_ShadowSplitSpheres0.xyz;
    highp vec3 d1 = world.xyz - zorva_ShadowSplitSpheres1.xyz;
    highp vec3 d2 = world.xyz - zorva_ShadowSplitSpheres2.xyz;
    highp vec3 d3 = world.xyz - zorva_ShadowSplitSpheres3.xyz;
    highp vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), zorva_ShadowSplitSqRadii));
    highp vec4 weights = inside;
    weights.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
#else
    highp vec4 weights = vec4(greaterThanEqual(vec4(view.z), _LightSplitsNear)) *
                         vec4(lessThan(vec4(view.z), _LightSplitsFar));
#endif
#ifdef SHADOWS_SINGLE_CASCADE
    weights = vec4(weights.x, 0.0, 0.0, 0.0);
#endif
    highp vec4 coord = weights.x * (zorva_WorldToShadow0 * world) + weights.y * (zorva_WorldToShadow1 * world) +
                       weights.z * (zorva_WorldToShadow2 * world) + weights.w * (zorva_WorldToShadow3 * world);
    if (dot(weights, vec4(1.0)) > 0.0)
    {
        highp vec3 position = coord.xyz / coord.w;
#ifdef SHADOWS_SOFT
        lit = 0.25 * (texture(_ShadowMapTexture, position + _ShadowOffsets0.xyz) +
                      texture(_ShadowMapTexture, position + _ShadowOffsets1.xyz) +
                      texture(_ShadowMapTexture, position + _ShadowOffsets2.xyz) +
                      texture(_ShadowMapTexture, position + _ShadowOffsets3.xyz));
#else
        lit = texture(_ShadowMapTexture, position);
#endif
    }
    lit = mix(_LightShadowData.x, 1.0, lit);
#endif
    ZORVA_FRAG_COLOR = vec4(lit, lit, lit, 1.0);
}
#endif
