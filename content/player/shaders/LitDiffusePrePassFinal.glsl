// The lit shader's pre-pass final: the surface colour times the light the light buffer gathered under the
// pixel (exp2-encoded unless ZORVA_HDR_ON).
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
void main()
{
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp sampler2D _LightBuffer;
ZORVA_FRAGMENT_OUTPUT
void main()
{
#if __VERSION__ >= 300
    highp vec4 gathered = texture(_LightBuffer, gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0)));
#else
    highp vec4 gathered = vec4(1.0);
#endif
#ifdef ZORVA_HDR_ON
    highp vec3 light = gathered.rgb;
#else
    highp vec3 light = -log2(max(gathered.rgb, vec3(1.0 / 65536.0)));
#endif
    ZORVA_FRAG_COLOR = vec4(_Color.rgb * light, 1.0);
}
#endif
