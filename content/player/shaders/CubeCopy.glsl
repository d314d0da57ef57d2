// The direction of the face texel comes in the texture coordinates.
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
uniform highp samplerCube _MainTex;
uniform highp float _Level;
ZORVA_VARYING_IN highp vec3 direction;
ZORVA_FRAGMENT_OUTPUT
void main()
{
#if __VERSION__ >= 300
    ZORVA_FRAG_COLOR = textureLod(_MainTex, direction, _Level);
#else
    ZORVA_FRAG_COLOR = textureCube(_MainTex, direction);
#endif
}
#endif
