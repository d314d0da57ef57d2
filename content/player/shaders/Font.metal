// The atlas holds coverage in its alpha channel only.
struct FontVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
    float2 texcoord0 [[attribute(4)]];
};
struct FontVertexOut
{
    float4 position [[position]];
    float4 color;
    float2 uv;
};
struct FontValues
{
    float4 _Color;
};
vertex FontVertexOut vertexMain(FontVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    FontVertexOut out;
    out.color = in.color;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(FontVertexOut in [[stage_in]], constant FontValues& values [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    float4 c = in.color * values._Color;
    c.a *= _MainTex.sample(sampler_MainTex, in.uv).a;
    return c;
}
