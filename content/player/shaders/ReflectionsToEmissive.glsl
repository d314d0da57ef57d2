// The reflections texture added into the light buffer: as it is for HDR, as exp2(-reflection) for the LDR
// buffer's encoding (_SrcBlend 2 multiplies it in).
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
ZORVA_VARYING_IN highp vec2 uv;
uniform highp float _SrcBlend;
uniform highp sampler2D _CameraReflectionsTexture;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec3 reflection = ZORVA_SAMPLE_2D(_CameraReflectionsTexture, uv).rgb;
    ZORVA_FRAG_COLOR = _SrcBlend > 1.5 ? vec4(exp2(-reflection), 1.0) : vec4(reflection, 1.0);
}
#endif
