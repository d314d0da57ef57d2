// One face of a cube: the face coordinates (s, t) in -1..1 of the drawn point turned into the direction that
// samples it, by the cube-map face table (+X, -X, +Y, -Y, +Z, -Z). The vertex stage is BlitQuadVertex's twin.
struct ConvertVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct ConvertVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct ConvertValues
{
    float _faceIndex;
};
vertex ConvertVertexOut vertexMain(ConvertVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    ConvertVertexOut out;
    out.uv = in.texcoord0;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(ConvertVertexOut in [[stage_in]], constant ConvertValues& values [[buffer(0)]],
                             texturecube<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    float2 st = in.uv * 2.0 - 1.0;
    int face = int(values._faceIndex + 0.5);
    float3 direction = float3(-st.x, -st.y, -1.0);
    if (face == 0)
        direction = float3(1.0, -st.y, -st.x);
    else if (face == 1)
        direction = float3(-1.0, -st.y, st.x);
    else if (face == 2)
        direction = float3(st.x, 1.0, st.y);
    else if (face == 3)
        direction = float3(st.x, -1.0, -st.y);
    else if (face == 4)
        direction = float3(st.x, -st.y, 1.0);
    return _MainTex.sample(sampler_MainTex, direction);
}
