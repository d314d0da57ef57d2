// The lit image from the light buffer, read under the quad's viewport coordinate: LDR buffers hold
// exp2(-light).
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
uniform highp sampler2D _LightBuffer;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec4 encoded = ZORVA_SAMPLE_2D(_LightBuffer, uv);
    ZORVA_FRAG_COLOR = vec4(-log2(max(encoded.rgb, vec3(1.0 / 65536.0))), 1.0);
}
#endif
