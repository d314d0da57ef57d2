// Four terrain layers blended by the channels of their control map (_Control: red, green, blue and alpha weigh
// _Splat0 to _Splat3, each tiled by its _ST over the terrain's texture coordinates), lit by one light's Lambert
// term like Lit Diffuse. The first pass draws layers 0 to 3; each add pass draws the next four with their own
// control map and is added on top.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT highp vec3 worldPosition;
ZORVA_VARYING_OUT highp vec3 worldNormal;
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
    worldPosition = world.xyz;
    worldNormal = mat3(zorva_ObjectToWorld) * in_NORMAL0;
    uv = in_TEXCOORD0;
    gl_Position = zorva_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec3 worldPosition;
ZORVA_VARYING_IN highp vec3 worldNormal;
ZORVA_VARYING_IN highp vec2 uv;
uniform lowp sampler2D _Control;
uniform lowp sampler2D _Splat0;
uniform lowp sampler2D _Splat1;
uniform lowp sampler2D _Splat2;
uniform lowp sampler2D _Splat3;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 weights = ZORVA_SAMPLE_2D(_Control, uv);
    lowp vec3 albedo = weights.r * ZORVA_SAMPLE_2D(_Splat0, uv * _Splat0_ST.xy + _Splat0_ST.zw).rgb;
    albedo += weights.g * ZORVA_SAMPLE_2D(_Splat1, uv * _Splat1_ST.xy + _Splat1_ST.zw).rgb;
    albedo += weights.b * ZORVA_SAMPLE_2D(_Splat2, uv * _Splat2_ST.xy + _Splat2_ST.zw).rgb;
    albedo += weights.a * ZORVA_SAMPLE_2D(_Splat3, uv * _Splat3_ST.xy + _Splat3_ST.zw).rgb;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(worldNormal), normalize(toLight)));
    ZORVA_FRAG_COLOR = vec4(albedo * _LightColor0.rgb * diffuse, 1.0);
}
#endif
