// The vertex stage of textured, vertex-coloured geometry (halos, lens flares): colour and first texture
// coordinate passed on, the position through the object-to-world and view-projection matrices.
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
