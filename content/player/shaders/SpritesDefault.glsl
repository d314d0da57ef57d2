// Sprite and particle vertices carry their colour; batched sprites and particles arrive in world space with an
// identity matrix. Geometry written on the CPU already holds the renderer's colour and flips, so those draws
// set _RendererColor and _Flip neutral; _AlphaTex replaces the texture's alpha when _EnableExternalAlpha is 1.
#ifdef VERTEX
uniform highp vec4 _Flip;
uniform lowp vec4 _RendererColor;
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT lowp vec4 color;
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    color = in_COLOR0 * _RendererColor;
    uv = in_TEXCOORD0;
    highp vec4 position = vec4(in_POSITION0.xy * _Flip.xy, in_POSITION0.zw);
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * position);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _AlphaTex;
uniform lowp float _EnableExternalAlpha;
uniform lowp vec4 _Color;
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 texel = ZORVA_SAMPLE_2D(_MainTex, uv);
    texel.a = mix(texel.a, ZORVA_SAMPLE_2D(_AlphaTex, uv).r, _EnableExternalAlpha);
    ZORVA_FRAG_COLOR = texel * color * _Color;
}
#endif
