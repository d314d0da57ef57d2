// Test shader: the camera's motion-vector texture under each pixel of a 64-pixel-square target, x in red and y
// in green, twice over around one half (no motion is 0.5).
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraMotionVectorsTexture;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec2 motion = texture(_CameraMotionVectorsTexture, gl_FragCoord.xy / 64.0).rg;
    ZORVA_FRAG_COLOR = vec4(0.5 + 2.0 * motion, 0.0, 1.0);
}
#endif
