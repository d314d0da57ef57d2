// Lambert diffuse from one light: a directional light (w of _WorldSpaceLightPos0 0) by its direction, any
// other by the direction to its position, without falloff. With SHADOWS_DEPTH the light is dimmed by
// _LightShadowData.x where its one shadow map (zorva_WorldToShadow0) holds something nearer to the light, within
// the view distances _LightSplitsNear.x to _LightSplitsFar.x. With SHADOWS_SCREEN the main light's shadow was
// collected per pixel of the target beforehand: the texture holds the attenuation under the pixel. With
// SHADOWS_CUBE a point light's cube map holds, per direction from the light, the depth of the nearest caster in
// its face's projection (_LightProjectionParams.xy), which the pixel's own depth along the dominant axis is
// compared with.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
ZORVA_VARYING_OUT highp vec3 worldPosition;
ZORVA_VARYING_OUT highp vec3 worldNormal;
#if defined(SHADOWS_DEPTH) && __VERSION__ >= 300
uniform highp mat4 zorva_MatrixV;
ZORVA_VARYING_OUT highp float viewDepth;
#endif
void main()
{
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
    worldPosition = world.xyz;
    worldNormal = mat3(zorva_ObjectToWorld) * in_NORMAL0;
#if defined(SHADOWS_DEPTH) && __VERSION__ >= 300
    viewDepth = -(zorva_MatrixV * world).z;
#endif
    gl_Position = zorva_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec3 worldPosition;
ZORVA_VARYING_IN highp vec3 worldNormal;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
#if defined(SHADOWS_DEPTH) && __VERSION__ >= 300
ZORVA_VARYING_IN highp float viewDepth;
uniform highp mat4 zorva_WorldToShadow0;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
#endif
#if defined(SHADOWS_SCREEN) && __VERSION__ >= 300
uniform highp sampler2D _ShadowMapTexture;
#endif
#if defined(SHADOWS_CUBE) && __VERSION__ >= 300
uniform highp samplerCubeShadow _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightProjectionParams;
uniform highp vec4 _LightShadowData;
#endif
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(worldNormal), normalize(toLight)));
#if defined(SHADOWS_DEPTH) && __VERSION__ >= 300
    highp vec4 shadowCoord = zorva_WorldToShadow0 * vec4(worldPosition, 1.0);
    highp float lit = viewDepth >= _LightSplitsNear.x && viewDepth < _LightSplitsFar.x
                          ? texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w)
                          : 1.0;
    diffuse *= mix(_LightShadowData.x, 1.0, lit);
#endif
#if defined(SHADOWS_SCREEN) && __VERSION__ >= 300
    diffuse *= texture(_ShadowMapTexture, gl_FragCoord.xy / vec2(textureSize(_ShadowMapTexture, 0))).r;
#endif
#if defined(SHADOWS_CUBE) && __VERSION__ >= 300
    highp vec3 fromLight = worldPosition - _LightPositionRange.xyz;
    highp vec3 axes = abs(fromLight);
    highp float faceDepth = max(axes.x, max(axes.y, axes.z));
    highp float depth = -_LightProjectionParams.x + _LightProjectionParams.y / faceDepth;
    diffuse *= mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, vec4(fromLight, depth)));
#endif
    ZORVA_FRAG_COLOR = vec4(_Color.rgb * _LightColor0.rgb * diffuse, 1.0);
}
#endif
