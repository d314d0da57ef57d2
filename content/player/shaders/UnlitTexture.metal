// The texture _MainTex at the mesh's first texture coordinates, opaque.
struct UnlitTextureVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct UnlitTextureVertexOut
{
    float4 position [[position]];
    float2 uv;
};
vertex UnlitTextureVertexOut vertexMain(UnlitTextureVertexIn in [[stage_in]],
                                        constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    UnlitTextureVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(UnlitTextureVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    return float4(_MainTex.sample(sampler_MainTex, in.uv).rgb, 1.0);
}
