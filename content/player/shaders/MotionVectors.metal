// An object's motion: where its vertex is now through the non-jittered view-projection against where it was (its
// previous world matrix through the previous view-projection), in half clip units; none with _ForceNoMotion.
struct MotionVertexIn
{
    float4 position [[attribute(0)]];
};
struct MotionVertexOut
{
    float4 position [[position]];
    float4 current;
    float4 previous;
};
struct MotionVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4x4 _NonJitteredVP;
    float4x4 _PreviousVP;
    float4x4 _PreviousM;
    float _MotionVectorDepthBias;
};
struct MotionValues
{
    float _ForceNoMotion;
};
vertex MotionVertexOut vertexMain(MotionVertexIn in [[stage_in]], constant MotionVertexValues& v [[buffer(0)]])
{
    float4 world = v.zorva_ObjectToWorld * in.position;
    MotionVertexOut out;
    out.current = v._NonJitteredVP * world;
    out.previous = v._PreviousVP * (v._PreviousM * in.position);
    out.position = v.zorva_MatrixVP * world;
    out.position.z += v._MotionVectorDepthBias * out.position.w;
    return out;
}
fragment float4 fragmentMain(MotionVertexOut in [[stage_in]], constant MotionValues& values [[buffer(0)]])
{
    float2 motion = (in.current.xy / in.current.w - in.previous.xy / in.previous.w) * 0.5;
    return float4(values._ForceNoMotion > 0.5 ? float2(0.0) : motion, 0.0, 1.0);
}
