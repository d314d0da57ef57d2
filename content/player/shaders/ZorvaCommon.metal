// Shared by every built-in shader's Metal text (the twin of ZorvaCommon.glsl): the draw's two matrices, which
// the device writes per draw into the constant buffer that holds them. Vertex channels keep their numbers as
// attributes: position 0, normal 1, tangent 2, colour 3, texture coordinates 4 to 11.
#include <metal_stdlib>
using namespace metal;
struct ZorvaDrawMatrices
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
};
float4 ZorvaObjectToClip(constant ZorvaDrawMatrices& draw, float4 position)
{
    return draw.zorva_MatrixVP * (draw.zorva_ObjectToWorld * position);
}
// The upper 3 x 3 of a matrix: directions through its rotation and scale.
float3x3 ZorvaUpper3x3(float4x4 m)
{
    return float3x3(m[0].xyz, m[1].xyz, m[2].xyz);
}
