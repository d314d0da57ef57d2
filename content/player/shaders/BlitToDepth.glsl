// Writes the depth that _MainTex holds at the vertices' texture coordinates (slice _ArraySliceIndex of a
// texture array under BLIT_FROM_TEXTURE_ARRAY); colour is masked by the pass. GLSL ES 1.0 has neither depth
// output nor arrays: there the quad keeps its own depth.
#ifdef FRAGMENT
#if __VERSION__ >= 300
#ifdef BLIT_FROM_TEXTURE_ARRAY
uniform highp sampler2DArray _MainTex;
uniform highp float _ArraySliceIndex;
#else
uniform highp sampler2D _MainTex;
#endif
#endif
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(0.0);
#if __VERSION__ >= 300
#ifdef BLIT_FROM_TEXTURE_ARRAY
    gl_FragDepth = texture(_MainTex, vec3(uv, _ArraySliceIndex)).r;
#else
    gl_FragDepth = texture(_MainTex, uv).r;
#endif
#endif
}
#endif
