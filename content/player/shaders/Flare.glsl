// Lens-flare sprites: the flare texture times the vertex colour, added to what is there.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT lowp vec4 color;
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    color = in_COLOR0;
    uv = in_TEXCOORD0;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _FlareTexture;
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = ZORVA_SAMPLE_2D(_FlareTexture, uv) * color;
}
#endif
