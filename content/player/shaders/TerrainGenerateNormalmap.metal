// One terrain normal per texel from the heights around it in _MainTex (see TerrainGenerateNormalmap.glsl): the
// 16-bit heights as two 8-bit channels, low byte in red, read through _MainTex_ST; a texel's height is scaled and
// offset by its border tile's vector (_TerrainTilesScaleOffsets, entry 4 inside). The normal is written as
// n / 2 + 1/2.
struct NormalmapVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct NormalmapVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct NormalmapVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4 _MainTex_ST;
};
struct NormalmapValues
{
    float4 _TerrainNormalmapGenSize;
    // Rows from -z to +z, columns from -x to +x.
    float4 _TerrainTilesScaleOffsets[9];
};
float HeightAt(constant NormalmapValues& v, texture2d<float> heights, sampler heightsSampler, float2 texel, float2 size)
{
    float2 at = clamp(texel, float2(0.0), size - 1.0);
    int column = at.x < 0.5 ? 0 : (at.x > size.x - 1.5 ? 2 : 1);
    int row = at.y < 0.5 ? 0 : (at.y > size.y - 1.5 ? 2 : 1);
    float4 tile = v._TerrainTilesScaleOffsets[row * 3 + column];
    float2 rg = heights.sample(heightsSampler, (at + 0.5) / size).rg;
    return dot(rg, float2(255.0, 65280.0) / 65535.0) * tile.x + tile.y;
}
vertex NormalmapVertexOut vertexMain(NormalmapVertexIn in [[stage_in]], constant NormalmapVertexValues& v [[buffer(0)]])
{
    NormalmapVertexOut out;
    out.uv = in.texcoord0 * v._MainTex_ST.xy + v._MainTex_ST.zw;
    out.position = v.zorva_MatrixVP * (v.zorva_ObjectToWorld * in.position);
    return out;
}
fragment float4 fragmentMain(NormalmapVertexOut in [[stage_in]], constant NormalmapValues& v [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    float2 size = float2(_MainTex.get_width(), _MainTex.get_height());
    float2 texel = floor(in.uv * size);
    float dx = HeightAt(v, _MainTex, sampler_MainTex, texel + float2(1.0, 0.0), size) -
               HeightAt(v, _MainTex, sampler_MainTex, texel - float2(1.0, 0.0), size);
    float dz = HeightAt(v, _MainTex, sampler_MainTex, texel + float2(0.0, 1.0), size) -
               HeightAt(v, _MainTex, sampler_MainTex, texel - float2(0.0, 1.0), size);
    float3 normal =
        normalize(float3(-dx * 0.5 * v._TerrainNormalmapGenSize.z, 1.0, -dz * 0.5 * v._TerrainNormalmapGenSize.w));
    return float4(normal * 0.5 + 0.5, 1.0);
}
