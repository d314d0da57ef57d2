// Test shader: with SHADOWS_SHADOWMASK, the object's shadow mask at its centre read through the light's
// occlusion-mask selector, as grey; without it, magenta.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#ifdef SHADOWS_SHADOWMASK
uniform lowp sampler2D zorva_ShadowMask;
uniform highp vec4 zorva_OcclusionMaskSelector;
#endif
ZORVA_FRAGMENT_OUTPUT
void main()
{
#ifdef SHADOWS_SHADOWMASK
    highp float mask = dot(ZORVA_SAMPLE_2D(zorva_ShadowMask, vec2(0.5, 0.5)), zorva_OcclusionMaskSelector);
    ZORVA_FRAG_COLOR = vec4(mask, mask, mask, 1.0);
#else
    ZORVA_FRAG_COLOR = vec4(1.0, 0.0, 1.0, 1.0);
#endif
}
#endif
