// _MainTex times twice the vertex colour: tints of 0.5 draw the texture as it is.
struct GUIVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
    float2 texcoord0 [[attribute(4)]];
};
struct GUIVertexOut
{
    float4 position [[position]];
    float4 color;
    float2 uv;
};
vertex GUIVertexOut vertexMain(GUIVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    GUIVertexOut out;
    out.color = in.color;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(GUIVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    return _MainTex.sample(sampler_MainTex, in.uv) * (2.0 * in.color);
}
