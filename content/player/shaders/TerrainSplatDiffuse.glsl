// Four terrain layers blended by the channels of their control map (_Control: red, green, blue and alpha weigh
// _Splat0 to _Splat3, each tiled by its _ST over the terrain's texture coordinates), lit by one light's Lambert
// term like Lit Diffuse. The first pass draws layers 0 to 3; each add pass draws the next four with their own
// control map and is added on top.
// The instancing variant (GLSL ES 3.0) draws shared 17 x 17 grids: each instance's (16 x, 16 y, 2^level, level)
// from the "ZorvaInstancing" block places its grid over the heightmap, whose samples (the 16-bit heights as two
// 8-bit channels, low byte in red) and central differences give the positions and normals.
#if defined(INSTANCING_ON) && __VERSION__ >= 300
#define ZORVA_TERRAIN_INSTANCED
#endif
#ifdef VERTEX
ZORVA_VARYING_OUT highp vec3 worldPosition;
ZORVA_VARYING_OUT highp vec3 worldNormal;
ZORVA_VARYING_OUT highp vec2 uv;
#ifdef ZORVA_TERRAIN_INSTANCED
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
struct ZorvaInstance
{
    highp vec4 _TerrainPatchInstanceData;
};
layout(std140) uniform ZorvaInstancing
{
    ZorvaInstance zorva_Instances[128];
};
uniform highp float zorva_BaseInstanceID;
uniform highp sampler2D _TerrainHeightmapTexture;
// (1 / width, 1 / height, 1 / (width - 1), 1 / (height - 1)) of the heightmap.
uniform highp vec4 _TerrainHeightmapRecipSize;
// (x step, height of a full texel, z step, patch size).
uniform highp vec4 _TerrainHeightmapScale;
highp float TerrainHeight(highp vec2 sampleAt)
{
    highp vec2 last = 1.0 / _TerrainHeightmapRecipSize.xy - 1.0;
    highp vec2 at = clamp(sampleAt, vec2(0.0), last);
    highp vec2 rg = texture(_TerrainHeightmapTexture, (at + 0.5) * _TerrainHeightmapRecipSize.xy).rg;
    return dot(rg, vec2(255.0, 65280.0) / 65535.0) * _TerrainHeightmapScale.y;
}
void main()
{
    highp vec4 placement = zorva_Instances[gl_InstanceID + int(zorva_BaseInstanceID)]._TerrainPatchInstanceData;
    highp vec2 sampleAt = (placement.xy + in_POSITION0.xy) * placement.z;
    highp vec3 local = vec3(sampleAt.x * _TerrainHeightmapScale.x, TerrainHeight(sampleAt),
                            sampleAt.y * _TerrainHeightmapScale.z);
    highp float dx = TerrainHeight(sampleAt + vec2(1.0, 0.0)) - TerrainHeight(sampleAt - vec2(1.0, 0.0));
    highp float dz = TerrainHeight(sampleAt + vec2(0.0, 1.0)) - TerrainHeight(sampleAt - vec2(0.0, 1.0));
    highp vec3 normal = vec3(-dx / (2.0 * _TerrainHeightmapScale.x), 1.0, -dz / (2.0 * _TerrainHeightmapScale.z));
    highp vec4 world = zorva_ObjectToWorld * vec4(local, 1.0);
    worldPosition = world.xyz;
    worldNormal = mat3(zorva_ObjectToWorld) * normal;
    uv = sampleAt * _TerrainHeightmapRecipSize.zw;
    gl_Position = zorva_MatrixVP * world;
}
#else
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
void main()
{
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
    worldPosition = world.xyz;
    worldNormal = mat3(zorva_ObjectToWorld) * in_NORMAL0;
    uv = in_TEXCOORD0;
    gl_Position = zorva_MatrixVP * world;
}
#endif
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
