// _MainTex at the vertex's texture coordinates, through the lightmap scale-offset of the static (_StaticUV1 set)
// or realtime set. _Decode_HDR.x of 5 decodes RGBM of range 5; _ConvertToLinearSpace shows linear data on a
// gamma-space target; _Exposure scales by 2 to its power. Opaque.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
uniform highp vec4 zorva_LightmapST;
uniform highp vec4 zorva_DynamicLightmapST;
uniform highp float _StaticUV1;
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    highp vec4 st = _StaticUV1 > 0.0 ? zorva_LightmapST : zorva_DynamicLightmapST;
    uv = in_TEXCOORD0 * st.xy + st.zw;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
uniform highp float _Exposure;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec4 texel = ZORVA_SAMPLE_2D(_MainTex, uv);
    highp vec3 colour = _Decode_HDR.x == 5.0 ? texel.rgb * texel.a * 5.0 : texel.rgb;
    if (_ConvertToLinearSpace > 0.0)
        colour = pow(max(colour, vec3(0.0)), vec3(1.0 / 2.2));
    ZORVA_FRAG_COLOR = vec4(colour * exp2(_Exposure), 1.0);
}
#endif
