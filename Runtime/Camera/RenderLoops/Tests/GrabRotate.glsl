// Test shader: the grab texture under each pixel of a 64-pixel-square target ("_SceneGrab" with SCENE_GRAB, else
// the default one), its channels rotated (blue, red, green) so that a copied colour tells itself apart from the
// one beneath.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#ifdef SCENE_GRAB
uniform lowp sampler2D _SceneGrab;
#define GRABBED _SceneGrab
#else
uniform lowp sampler2D _GrabTexture;
#define GRABBED _GrabTexture
#endif
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 grabbed = texture(GRABBED, gl_FragCoord.xy / 64.0);
    ZORVA_FRAG_COLOR = vec4(grabbed.b, grabbed.r, grabbed.g, 1.0);
}
#endif
