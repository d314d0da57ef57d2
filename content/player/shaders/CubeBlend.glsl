// The texel direction comes from CubeFace.glsl.
#ifdef FRAGMENT
uniform highp samplerCube _TexA;
uniform highp samplerCube _TexB;
uniform highp float _value;
uniform highp float _Level;
ZORVA_FRAGMENT_OUTPUT
void main()
{
#if __VERSION__ >= 300
    highp vec4 a = textureLod(_TexA, direction, _Level);
    highp vec4 b = textureLod(_TexB, direction, _Level);
#else
    highp vec4 a = textureCube(_TexA, direction);
    highp vec4 b = textureCube(_TexB, direction);
#endif
    ZORVA_FRAG_COLOR = mix(a, b, _value);
}
#endif
