// Particles with custom vertex streams: texture coordinate 0 carries the corner's UV and the first two
// custom-data values, texture coordinate 1 the last two; the four tint the texture and the particle colour.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec4 in_TEXCOORD0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD1;
ZORVA_VARYING_OUT lowp vec4 color;
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    color = in_COLOR0 * vec4(in_TEXCOORD0.zw, in_TEXCOORD1);
    uv = in_TEXCOORD0.xy;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = ZORVA_SAMPLE_2D(_MainTex, uv) * color;
}
#endif
