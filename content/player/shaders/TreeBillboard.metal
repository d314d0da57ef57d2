// Far terrain trees (see TreeBillboard.glsl): each quad stands at its tree's position and spreads across the view
// along the imposter camera's right and up axes by its second texture coordinates; its picture is the tree's cell
// of the imposter atlas, tinted by the tree's colour. Trees beyond the tree distance collapse to nothing, and the
// atlas's clear background is cut away.
struct TreeBillboardVertexIn
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(3)]];
    float2 texcoord0 [[attribute(4)]];
    float2 texcoord1 [[attribute(5)]];
};
struct TreeBillboardVertexOut
{
    float4 position [[position]];
    float2 uv;
    float4 tint;
};
struct TreeBillboardValues
{
    float4x4 zorva_MatrixVP;
    float4 _TreeBillboardCameraRight;
    float4 _TreeBillboardCameraUp;
    float4 _TreeBillboardCameraPos;
    float4 _TreeBillboardDistances;
};
vertex TreeBillboardVertexOut vertexMain(TreeBillboardVertexIn in [[stage_in]],
                                         constant TreeBillboardValues& v [[buffer(0)]])
{
    float3 position = in.position.xyz;
    float2 away = position.xz - v._TreeBillboardCameraPos.xz;
    float inRange = dot(away, away) > v._TreeBillboardDistances.x ? 0.0 : 1.0;
    position += (v._TreeBillboardCameraRight.xyz * in.texcoord1.x + v._TreeBillboardCameraUp.xyz * in.texcoord1.y) *
                inRange;
    TreeBillboardVertexOut out;
    out.uv = float2(in.texcoord0.x, in.texcoord0.y > 0.0 ? 1.0 : 0.0);
    out.tint = in.color;
    out.position = v.zorva_MatrixVP * float4(position, 1.0);
    return out;
}
fragment float4 fragmentMain(TreeBillboardVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    float4 color = _MainTex.sample(sampler_MainTex, in.uv);
    if (color.a < 0.5)
        discard_fragment();
    return float4(color.rgb * in.tint.rgb, 1.0);
}
