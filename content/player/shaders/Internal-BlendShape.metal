// Blend-shape deltas added to stream 0 in place on Metal: the Metal twin of Internal-BlendShape.compute, its
// kernels built with the same words. Each delta record is a vertex index, then the position, normal and tangent
// deltas (3 floats each).
#include <metal_stdlib>
using namespace metal;

struct BlendShapeParams
{
    int g_FirstVert;
    int g_VertCount;
    float g_Weight;
    // 32-bit words a vertex of the stream.
    int g_VertStride;
    // 32-bit words the stream holds: Metal buffers carry no length of their own.
    int g_VertWords;
};

static void AddScaled(device uint* vertices, device const uint* deltas, float weight, uint at, uint from)
{
    for (uint k = 0u; k < 3u; ++k)
        vertices[at + k] = as_type<uint>(as_type<float>(vertices[at + k]) + weight * as_type<float>(deltas[from + k]));
}

kernel void computeMain(device uint* inOutMeshVertices [[buffer(0)]],
                        device const uint* inBlendShapeVertices [[buffer(1)]],
                        constant BlendShapeParams& params [[buffer(2)]], uint3 id [[thread_position_in_grid]])
{
    uint i = id.x;
    if (i >= uint(params.g_VertCount))
        return;
    uint record = (uint(params.g_FirstVert) + i) * 10u;
    uint stride = uint(params.g_VertStride);
    uint at = inBlendShapeVertices[record] * stride;
    // Deltas of vertices the stream does not have are skipped.
    if (at + stride > uint(params.g_VertWords))
        return;
    AddScaled(inOutMeshVertices, inBlendShapeVertices, params.g_Weight, at, record + 1u);
#if defined(NORMALS)
    AddScaled(inOutMeshVertices, inBlendShapeVertices, params.g_Weight, at + 3u, record + 4u);
#endif
#if defined(TANGENTS)
    AddScaled(inOutMeshVertices, inBlendShapeVertices, params.g_Weight, at + 6u, record + 7u);
#endif
}
