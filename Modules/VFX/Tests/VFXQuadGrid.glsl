// Test shader: the quads of the shared quad index buffer in cells of 8 by 8 pixels, rows of 8 over the 64 by 64
// target from the bottom left; each instance draws the next 2048 quads. No vertex streams: the index is the
// vertex. In _Color.
#ifdef VERTEX
void main()
{
    highp int quad = gl_VertexID / 4 + gl_InstanceID * 2048;
    highp int corner = gl_VertexID % 4;
    highp vec2 cell = vec2(float(quad % 8), float(quad / 8));
    highp vec2 pixel = (cell + vec2(float(corner & 1), float(corner >> 1))) * 8.0;
    gl_Position = vec4(pixel / 32.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = _Color;
}
#endif
