// Writes the depth that sample 0 of the multisampled _MainTex holds at the vertices' texture coordinates (slice
// _ArraySliceIndex of a multisampled texture array under BLIT_FROM_TEXTURE_ARRAY); colour is masked by the pass.
// Multisampled textures are read from GLSL ES 3.1 on, arrays of them from 3.2; below, the quad keeps its own depth.
#ifdef BLIT_FROM_TEXTURE_ARRAY
#define ZORVA_READS_MULTISAMPLED (__VERSION__ >= 320)
#else
#define ZORVA_READS_MULTISAMPLED (__VERSION__ >= 310)
#endif
#ifdef FRAGMENT
#if ZORVA_READS_MULTISAMPLED
#ifdef BLIT_FROM_TEXTURE_ARRAY
uniform highp sampler2DMSArray _MainTex;
uniform highp float _ArraySliceIndex;
#else
uniform highp sampler2DMS _MainTex;
#endif
#endif
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(0.0);
#if ZORVA_READS_MULTISAMPLED
#ifdef BLIT_FROM_TEXTURE_ARRAY
    highp ivec3 size = textureSize(_MainTex);
    highp ivec2 texel = ivec2(uv * vec2(size.xy));
    gl_FragDepth = texelFetch(_MainTex, ivec3(texel, int(_ArraySliceIndex)), 0).r;
#else
    highp ivec2 texel = ivec2(uv * vec2(textureSize(_MainTex)));
    gl_FragDepth = texelFetch(_MainTex, texel, 0).r;
#endif
#endif
}
#endif
