// The texel direction comes from CubeFace.glsl.
#ifdef FRAGMENT
uniform highp samplerCube _MainTex;
uniform highp float _Level;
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
