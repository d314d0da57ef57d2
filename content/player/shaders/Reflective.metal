// The two probes the forward loop chose for the object along the reflected view ray, blended by
// zorva_SpecCube0_BoxMin.w (see Reflective.glsl).
struct ReflectiveVertexIn
{
    float4 position [[attribute(0)]];
    float3 normal [[attribute(1)]];
};
struct ReflectiveVertexOut
{
    float4 position [[position]];
    float3 worldPosition;
    float3 worldNormal;
};
struct ReflectiveValues
{
    float4 _Color;
    float4 zorva_SpecCube0_BoxMin;
    float4 zorva_SpecCube0_HDR;
    float4 zorva_SpecCube1_HDR;
    float3 _WorldSpaceCameraPos;
};
vertex ReflectiveVertexOut vertexMain(ReflectiveVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    ReflectiveVertexOut out;
    float4 world = draw.zorva_ObjectToWorld * in.position;
    out.worldPosition = world.xyz;
    out.worldNormal = ZorvaUpper3x3(draw.zorva_ObjectToWorld) * in.normal;
    out.position = draw.zorva_MatrixVP * world;
    return out;
}
fragment float4 fragmentMain(ReflectiveVertexOut in [[stage_in]], constant ReflectiveValues& values [[buffer(0)]],
                             texturecube<float> zorva_SpecCube0 [[texture(0)]],
                             sampler samplerzorva_SpecCube0 [[sampler(0)]],
                             texturecube<float> zorva_SpecCube1 [[texture(1)]],
                             sampler samplerzorva_SpecCube1 [[sampler(1)]])
{
    float3 view = normalize(in.worldPosition - values._WorldSpaceCameraPos);
    float3 direction = reflect(view, normalize(in.worldNormal));
    float3 first = zorva_SpecCube0.sample(samplerzorva_SpecCube0, direction, level(0.0)).rgb * values.zorva_SpecCube0_HDR.x;
    float3 second = zorva_SpecCube1.sample(samplerzorva_SpecCube1, direction, level(0.0)).rgb * values.zorva_SpecCube1_HDR.x;
    return float4(mix(second, first, values.zorva_SpecCube0_BoxMin.w) * values._Color.rgb, 1.0);
}
