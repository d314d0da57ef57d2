// Sprite and particle vertices carry their colour (see SpritesDefault.glsl). The instancing variant reads each
// instance's matrix, renderer colour and flips from the "ZorvaInstancing" buffer at the instance index plus
// zorva_BaseInstanceID. Mesh particles (procedural instancing) have no Metal version yet.
#ifdef PROCEDURAL_INSTANCING_ON
#error no Metal version of the procedural-instancing variant of SpritesDefault
#endif
struct SpriteVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
    float2 texcoord0 [[attribute(4)]];
};
struct SpriteVertexOut
{
    float4 position [[position]];
    float4 color;
    float2 uv;
};
struct SpriteVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4 _Flip;
    float4 _RendererColor;
    float zorva_BaseInstanceID;
};
#ifdef INSTANCING_ON
struct ZorvaInstance
{
    float4x4 zorva_ObjectToWorldArray;
    float4 zorva_SpriteRendererColorArray;
    float2 zorva_SpriteFlipArray;
};
struct ZorvaInstancing
{
    ZorvaInstance zorva_Instances[128];
};
#endif
struct SpriteFragmentValues
{
    float4 _Color;
    float4 _FlashColor;
    float _EnableExternalAlpha;
    float _FlashAmount;
};
vertex SpriteVertexOut vertexMain(SpriteVertexIn in [[stage_in]], constant SpriteVertexValues& values [[buffer(0)]]
#ifdef INSTANCING_ON
                                  , constant ZorvaInstancing& instancing [[buffer(1)]], uint instance [[instance_id]]
#endif
)
{
#ifdef INSTANCING_ON
    constant ZorvaInstance& record = instancing.zorva_Instances[instance + uint(values.zorva_BaseInstanceID)];
    float4 rendererColor = record.zorva_SpriteRendererColorArray;
    float2 flip = record.zorva_SpriteFlipArray;
    float4x4 objectToWorld = record.zorva_ObjectToWorldArray;
#else
    float4 rendererColor = values._RendererColor;
    float2 flip = values._Flip.xy;
    float4x4 objectToWorld = values.zorva_ObjectToWorld;
#endif
    SpriteVertexOut out;
    out.color = in.color * rendererColor;
    out.uv = in.texcoord0;
    float4 position = float4(in.position.xy * flip, in.position.zw);
    out.position = values.zorva_MatrixVP * (objectToWorld * position);
    return out;
}
fragment float4 fragmentMain(SpriteVertexOut in [[stage_in]], constant SpriteFragmentValues& values [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]],
                             texture2d<float> _AlphaTex [[texture(1)]], sampler sampler_AlphaTex [[sampler(1)]])
{
    float4 texel = _MainTex.sample(sampler_MainTex, in.uv);
    texel.a = mix(texel.a, _AlphaTex.sample(sampler_AlphaTex, in.uv).r, values._EnableExternalAlpha);
    float4 result = texel * in.color * values._Color;
#ifdef ZORVA_SPRITE_FLASH
    result.rgb = mix(result.rgb, values._FlashColor.rgb, values._FlashAmount);
#endif
    return result;
}
