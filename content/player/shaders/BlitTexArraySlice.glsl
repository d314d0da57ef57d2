// Copies slice _ArraySliceIndex of the texture array _MainTex at the vertices' texture coordinates. GLSL ES 1.0
// has no texture arrays, so no array reaches this pass there: it writes transparent black.
#ifdef FRAGMENT
#if __VERSION__ >= 300
uniform lowp sampler2DArray _MainTex;
uniform highp float _ArraySliceIndex;
#endif
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
#if __VERSION__ >= 300
    ZORVA_FRAG_COLOR = texture(_MainTex, vec3(uv, _ArraySliceIndex));
#else
    ZORVA_FRAG_COLOR = vec4(0.0);
#endif
}
#endif
