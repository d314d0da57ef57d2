// Detail meshes: lit by their own normals (the vertex-lit mode) or by the terrain's (the grass mode, whose
// vertices wave by their colour's alpha; the vertex-lit mode gets a waving amount of 0).
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT highp vec2 uv;
ZORVA_VARYING_OUT lowp vec4 tint;
void main()
{
    highp vec3 position = DetailWave(in_POSITION0.xyz, in_COLOR0.a);
    highp float fade = DetailFade(in_POSITION0.xyz);
    uv = in_TEXCOORD0;
    tint = vec4(in_COLOR0.rgb * DetailLight(in_NORMAL0), fade);
    gl_Position = DetailClipPosition(position, fade);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp float _Cutoff;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_VARYING_IN lowp vec4 tint;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 color = ZORVA_SAMPLE_2D(_MainTex, uv);
    if (color.a < _Cutoff || tint.a <= 0.0)
        discard;
    ZORVA_FRAG_COLOR = vec4(color.rgb * tint.rgb, 1.0);
}
#endif
