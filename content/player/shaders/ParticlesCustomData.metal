// Particles with custom vertex streams: texture coordinate 0 carries the corner's UV and the first two
// custom-data values, texture coordinate 1 the last two; the four tint the texture and the particle colour.
struct CustomDataVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
    float4 texcoord0 [[attribute(4)]];
    float2 texcoord1 [[attribute(5)]];
};
struct CustomDataVertexOut
{
    float4 position [[position]];
    float4 color;
    float2 uv;
};
vertex CustomDataVertexOut vertexMain(CustomDataVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    CustomDataVertexOut out;
    out.color = in.color * float4(in.texcoord0.zw, in.texcoord1);
    out.uv = in.texcoord0.xy;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(CustomDataVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    return _MainTex.sample(sampler_MainTex, in.uv) * in.color;
}
