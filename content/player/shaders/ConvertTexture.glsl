// One face of a cube: the face coordinates (s, t) in -1..1 of the drawn point turned into the direction that
// samples it, by the cube-map face table (+X, -X, +Y, -Y, +Z, -Z).
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    uv = in_TEXCOORD0;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp samplerCube _MainTex;
uniform highp float _faceIndex;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec2 st = uv * 2.0 - 1.0;
    int face = int(_faceIndex + 0.5);
    highp vec3 direction = vec3(-st.x, -st.y, -1.0);
    if (face == 0)
        direction = vec3(1.0, -st.y, -st.x);
    else if (face == 1)
        direction = vec3(-1.0, -st.y, st.x);
    else if (face == 2)
        direction = vec3(st.x, 1.0, st.y);
    else if (face == 3)
        direction = vec3(st.x, -1.0, -st.y);
    else if (face == 4)
        direction = vec3(st.x, -st.y, 1.0);
#if __VERSION__ >= 300
    ZORVA_FRAG_COLOR = texture(_MainTex, direction);
#else
    ZORVA_FRAG_COLOR = textureCube(_MainTex, direction);
#endif
}
#endif
