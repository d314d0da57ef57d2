// Test shader: with LIGHTMAP_ON, the object's lightmap at its centre times _Color; without it, magenta, so that a
// missing keyword shows.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
#ifdef LIGHTMAP_ON
uniform lowp sampler2D zorva_Lightmap;
#endif
ZORVA_FRAGMENT_OUTPUT
void main()
{
#ifdef LIGHTMAP_ON
    ZORVA_FRAG_COLOR = vec4(ZORVA_SAMPLE_2D(zorva_Lightmap, vec2(0.5, 0.5)).rgb * _Color.rgb, 1.0);
#else
    ZORVA_FRAG_COLOR = vec4(1.0, 0.0, 1.0, 1.0);
#endif
}
#endif
