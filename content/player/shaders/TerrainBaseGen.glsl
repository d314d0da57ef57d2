// One base-map texel: the four layers of this pass weighed by the channels of _Control (red to alpha for _Splat0
// to _Splat3, each tiled by its _ST over the terrain), their smoothness (_Smoothness scaling the texture's
// alpha, as the splat passes take it) weighed the same way into alpha.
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
uniform lowp sampler2D _Control;
uniform lowp sampler2D _Splat0;
uniform lowp sampler2D _Splat1;
uniform lowp sampler2D _Splat2;
uniform lowp sampler2D _Splat3;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
uniform highp float _Smoothness0;
uniform highp float _Smoothness1;
uniform highp float _Smoothness2;
uniform highp float _Smoothness3;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec4 weights = texture(_Control, uv);
    highp vec4 layer0 = texture(_Splat0, uv * _Splat0_ST.xy + _Splat0_ST.zw);
    highp vec4 layer1 = texture(_Splat1, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    highp vec4 layer2 = texture(_Splat2, uv * _Splat2_ST.xy + _Splat2_ST.zw);
    highp vec4 layer3 = texture(_Splat3, uv * _Splat3_ST.xy + _Splat3_ST.zw);
    highp vec3 colour = weights.r * layer0.rgb + weights.g * layer1.rgb + weights.b * layer2.rgb + weights.a * layer3.rgb;
    highp vec4 alphas = vec4(layer0.a, layer1.a, layer2.a, layer3.a);
    highp float smoothness = dot(weights, alphas * vec4(_Smoothness0, _Smoothness1, _Smoothness2, _Smoothness3));
    ZORVA_FRAG_COLOR = vec4(colour, smoothness);
}
#endif
