// Each channel a cosine of the time in seconds (_Time.y), the three a third of a turn apart: one turn of the
// colour wheel every 2 pi seconds.
struct TimeColorVertexIn
{
    float4 position [[attribute(0)]];
};
struct TimeColorValues
{
    float4 _Time;
};
vertex float4 vertexMain(TimeColorVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    return ZorvaObjectToClip(draw, in.position);
}
fragment float4 fragmentMain(constant TimeColorValues& values [[buffer(0)]])
{
    float3 phase = float3(0.0, 2.0943951, 4.1887902);
    return float4(0.5 + 0.5 * cos(values._Time.y + phase), 1.0);
}
