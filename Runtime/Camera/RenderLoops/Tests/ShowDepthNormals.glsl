// Test shader: the camera depth-normals texture under each pixel of a 64-pixel-square target.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthNormalsTexture;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec3 value = texture(_CameraDepthNormalsTexture, gl_FragCoord.xy / 64.0).rgb;
    ZORVA_FRAG_COLOR = vec4(value, 1.0);
}
#endif
