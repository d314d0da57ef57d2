// Test shader: a unit quad halved in size and put in the first of four cells across clip space. The procedural
// instancing variant moves instance i to cell i and draws it in _Color; the plain variant draws green.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    highp float cell = 0.0;
#ifdef PROCEDURAL_INSTANCING_ON
    cell = float(gl_InstanceID);
#endif
    gl_Position = vec4(in_POSITION0.xy * 0.5 + vec2(-0.75 + 0.5 * cell, 0.0), 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
ZORVA_FRAGMENT_OUTPUT
void main()
{
#ifdef PROCEDURAL_INSTANCING_ON
    ZORVA_FRAG_COLOR = _Color;
#else
    ZORVA_FRAG_COLOR = vec4(0.0, 1.0, 0.0, 1.0);
#endif
}
#endif
