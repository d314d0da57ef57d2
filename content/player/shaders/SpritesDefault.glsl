// Sprite and particle vertices carry their colour; batched sprites and particles arrive in world space with an
// identity matrix. Geometry written on the CPU already holds the renderer's colour and flips, so those draws
// set _RendererColor and _Flip neutral; _AlphaTex replaces the texture's alpha when _EnableExternalAlpha is 1.
// The instancing variant (GLSL ES 3.0) draws the sprite's own geometry (white where it has no colour) and reads
// each instance's matrix, renderer colour and flips from the "ZorvaInstancing" block at gl_InstanceID +
// zorva_BaseInstanceID. With ZORVA_SPRITE_FLASH (Sprites/Flash) the colour is mixed towards _FlashColor by
// _FlashAmount.
// The procedural-instancing variant (GLSL ES 3.1) draws mesh particles: each instance's 14-word record in
// "zorva_ParticleInstanceData" holds the mesh-to-world axes and translation, the packed colour and the sheet
// frame; zorva_ParticleUVShiftData moves the mesh's UVs onto the frame's cell.
#if defined(INSTANCING_ON) && __VERSION__ >= 300
#define ZORVA_INSTANCED
#endif
#if defined(PROCEDURAL_INSTANCING_ON) && __VERSION__ >= 310
#define ZORVA_PARTICLE_INSTANCES
#endif
#ifdef VERTEX
#ifdef ZORVA_PARTICLE_INSTANCES
layout(std430) readonly buffer zorva_ParticleInstanceData
{
    highp uint zorva_ParticleWords[];
};
uniform highp float zorva_BaseInstanceID;
uniform highp vec4 zorva_ParticleUVShiftData;
uniform highp float zorva_ParticleUseMeshColors;
#elif defined(ZORVA_INSTANCED)
struct ZorvaInstance
{
    highp mat4 zorva_ObjectToWorldArray;
    highp vec4 zorva_SpriteRendererColorArray;
    highp vec2 zorva_SpriteFlipArray;
};
layout(std140) uniform ZorvaInstancing
{
    ZorvaInstance zorva_Instances[128];
};
uniform highp float zorva_BaseInstanceID;
#else
uniform highp vec4 _Flip;
uniform lowp vec4 _RendererColor;
#endif
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT lowp vec4 color;
ZORVA_VARYING_OUT highp vec2 uv;
#ifdef ZORVA_PARTICLE_INSTANCES
highp vec3 ParticleWords3(highp uint at)
{
    return uintBitsToFloat(uvec3(zorva_ParticleWords[at], zorva_ParticleWords[at + 1u], zorva_ParticleWords[at + 2u]));
}
#endif
void main()
{
#ifdef ZORVA_PARTICLE_INSTANCES
    highp uint base = uint(gl_InstanceID + int(zorva_BaseInstanceID)) * 14u;
    highp vec3 world = ParticleWords3(base) * in_POSITION0.x + ParticleWords3(base + 3u) * in_POSITION0.y +
                       ParticleWords3(base + 6u) * in_POSITION0.z + ParticleWords3(base + 9u);
    color = unpackUnorm4x8(zorva_ParticleWords[base + 12u]) * mix(vec4(1.0), in_COLOR0, zorva_ParticleUseMeshColors);
    highp vec4 shift = zorva_ParticleUVShiftData;
    highp float cell = floor(uintBitsToFloat(zorva_ParticleWords[base + 13u]));
    highp float row = floor(cell * shift.z);
    highp vec2 tile = vec2(cell - row * shift.y, 1.0 / shift.w - 1.0 - row);
    uv = mix(in_TEXCOORD0, (in_TEXCOORD0 + tile) * shift.zw, shift.x);
    gl_Position = zorva_MatrixVP * vec4(world, 1.0);
#else
#ifdef ZORVA_INSTANCED
    ZorvaInstance instance = zorva_Instances[gl_InstanceID + int(zorva_BaseInstanceID)];
    lowp vec4 rendererColor = instance.zorva_SpriteRendererColorArray;
    highp vec2 flip = instance.zorva_SpriteFlipArray;
    highp mat4 objectToWorld = instance.zorva_ObjectToWorldArray;
#else
    lowp vec4 rendererColor = _RendererColor;
    highp vec2 flip = _Flip.xy;
    highp mat4 objectToWorld = zorva_ObjectToWorld;
#endif
    color = in_COLOR0 * rendererColor;
    uv = in_TEXCOORD0;
    highp vec4 position = vec4(in_POSITION0.xy * flip, in_POSITION0.zw);
    gl_Position = zorva_MatrixVP * (objectToWorld * position);
#endif
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _AlphaTex;
uniform lowp float _EnableExternalAlpha;
uniform lowp vec4 _Color;
#ifdef ZORVA_SPRITE_FLASH
uniform lowp vec4 _FlashColor;
uniform lowp float _FlashAmount;
#endif
ZORVA_VARYING_IN lowp vec4 color;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 texel = ZORVA_SAMPLE_2D(_MainTex, uv);
    texel.a = mix(texel.a, ZORVA_SAMPLE_2D(_AlphaTex, uv).r, _EnableExternalAlpha);
    lowp vec4 result = texel * color * _Color;
#ifdef ZORVA_SPRITE_FLASH
    result.rgb = mix(result.rgb, _FlashColor.rgb, _FlashAmount);
#endif
    ZORVA_FRAG_COLOR = result;
}
#endif
