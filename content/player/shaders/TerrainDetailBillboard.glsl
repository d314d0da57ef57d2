// Grass quads facing the camera: every vertex of a quad stands at its object's root and spreads along the
// camera's right and up axes by its corner offset; the top edge waves.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
ZORVA_VERTEX_INPUT highp vec4 in_TANGENT0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT highp vec2 uv;
ZORVA_VARYING_OUT lowp vec4 tint;
void main()
{
    highp vec3 position = in_POSITION0.xyz + _CameraRight.xyz * in_TANGENT0.x + _CameraUp.xyz * in_TANGENT0.y;
    position = DetailWave(position, in_TANGENT0.y > 0.0 ? 1.0 : 0.0);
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
    if (color.a * tint.a < _Cutoff)
        discard;
    ZORVA_FRAG_COLOR = vec4(color.rgb * tint.rgb, 1.0);
}
#endif
