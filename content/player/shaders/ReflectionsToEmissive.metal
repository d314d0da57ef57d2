// The reflections texture added into the light buffer: as it is for HDR, as exp2(-reflection) for the LDR
// buffer's encoding (_SrcBlend 2 multiplies it in).
struct ToEmissiveVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct ToEmissiveVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct ToEmissiveValues
{
    float _SrcBlend;
};
vertex ToEmissiveVertexOut vertexMain(ToEmissiveVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    ToEmissiveVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(ToEmissiveVertexOut in [[stage_in]], constant ToEmissiveValues& values [[buffer(0)]],
                             texture2d<float> _CameraReflectionsTexture [[texture(0)]],
                             sampler sampler_CameraReflectionsTexture [[sampler(0)]])
{
    float3 reflection = _CameraReflectionsTexture.sample(sampler_CameraReflectionsTexture, in.uv).rgb;
    return values._SrcBlend > 1.5 ? float4(exp2(-reflection), 1.0) : float4(reflection, 1.0);
}
