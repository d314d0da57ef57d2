// Shared by the cube utilities: the face quad's vertices carry the direction of their texel in the texture
// coordinates.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_TEXCOORD0;
ZORVA_VARYING_OUT highp vec3 direction;
void main()
{
    direction = in_TEXCOORD0;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec3 direction;
#endif
