// The immediate-mode GUI's textured quads: texture times vertex colour, cut by the clip texture at the
// current GUI clip rect (zorva_GUIClipTextureMatrix maps GUI space into the clip texture's inner texels).
#ifdef VERTEX
uniform highp mat4 zorva_MatrixV;
uniform highp mat4 zorva_GUIClipTextureMatrix;
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT lowp vec4 color;
ZORVA_VARYING_OUT highp vec2 uv;
ZORVA_VARYING_OUT highp vec2 clipUV;
void main()
{
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
    color = in_COLOR0;
    uv = in_TEXCOORD0;
    clipUV = (zorva_GUIClipTextureMatrix * (zorva_MatrixV * world)).xy;
    gl_Position = zorva_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _GUIClipTexture;
uniform highp float _ManualTex2SRGB;
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_VARYING_IN highp vec2 clipUV;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec4 texel = ZORVA_SAMPLE_2D(_MainTex, uv);
    // In linear colour space the GUI draws without sRGB writes: textures go back to gamma by hand.
    if (_ManualTex2SRGB > 0.5)
        texel.rgb = max(1.055 * pow(max(texel.rgb, vec3(0.0)), vec3(0.416666667)) - 0.055, vec3(0.0));
    highp vec4 c = texel * color;
    c.a *= ZORVA_SAMPLE_2D(_GUIClipTexture, clipUV).a;
    ZORVA_FRAG_COLOR = c;
}
#endif
