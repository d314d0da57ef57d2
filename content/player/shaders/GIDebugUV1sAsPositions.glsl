// The vertex's lightmap coordinates (a terrain's are its first texture coordinates) through the static
// (_StaticUV1 set) or realtime lightmap scale-offset, placed over the overlay's 0..1 square; _Color flat.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
uniform highp vec4 zorva_LightmapST;
uniform highp vec4 zorva_DynamicLightmapST;
uniform highp float _StaticUV1;
void main()
{
    highp vec4 st = _StaticUV1 > 0.0 ? zorva_LightmapST : zorva_DynamicLightmapST;
    highp vec2 uv = in_TEXCOORD0 * st.xy + st.zw;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * vec4(uv, 0.0, 1.0));
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _Color;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = _Color;
}
#endif
