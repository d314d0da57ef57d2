// The lit shader's pre-pass base: the world normal (0..1) and no specular power into the normals texture.
struct PrePassBaseVertexIn
{
    float4 position [[attribute(0)]];
    float3 normal [[attribute(1)]];
};
struct PrePassBaseVertexOut
{
    float4 position [[position]];
    float3 worldNormal;
};
vertex PrePassBaseVertexOut vertexMain(PrePassBaseVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    PrePassBaseVertexOut out;
    out.worldNormal = ZorvaUpper3x3(draw.zorva_ObjectToWorld) * in.normal;
    out.position = ZorvaObjectToClip(draw, in.position);
    return out;
}
fragment float4 fragmentMain(PrePassBaseVertexOut in [[stage_in]])
{
    return float4(normalize(in.worldNormal) * 0.5 + 0.5, 0.0);
}
