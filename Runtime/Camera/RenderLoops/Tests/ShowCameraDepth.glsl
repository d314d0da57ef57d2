// Test shader: the camera depth texture's value under each pixel of a 64-pixel-square target as its grey.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp float depth = texture(_CameraDepthTexture, gl_FragCoord.xy / 64.0).r;
    ZORVA_FRAG_COLOR = vec4(depth, depth, depth, 1.0);
}
#endif
