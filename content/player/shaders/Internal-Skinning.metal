// Skinning of stream 0 on Metal: the Metal twin of Internal-Skinning.compute, its kernels built with the same
// words. Position, then normal and tangent when present, 32-bit floats; the rest of each vertex is copied.
#include <metal_stdlib>
using namespace metal;

struct SkinningParams
{
    int g_VertCount;
    // 32-bit words a vertex: the deformed channels first, then whatever else stream 0 holds, copied.
    int g_VertStride;
};

#if defined(NORMALS)
constant uint kTangent = 6u;
#else
constant uint kTangent = 3u;
#endif

static float3 ReadVector(device const uint* vertices, uint at)
{
    return float3(as_type<float>(vertices[at]), as_type<float>(vertices[at + 1u]), as_type<float>(vertices[at + 2u]));
}

static void WriteVector(device uint* outputs, uint at, float3 value)
{
    outputs[at] = as_type<uint>(value.x);
    outputs[at + 1u] = as_type<uint>(value.y);
    outputs[at + 2u] = as_type<uint>(value.z);
}

// The vertex's blended matrix; records as the GLSL kernel reads them.
static float4x4 BlendedMatrix(device const float4x4* matrices, device const uint* skin, uint v)
{
#if defined(BONES_1)
    return matrices[skin[v]];
#elif defined(BONES_2)
    uint at = v * 4u;
    return matrices[skin[at + 2u]] * as_type<float>(skin[at]) + matrices[skin[at + 3u]] * as_type<float>(skin[at + 1u]);
#elif defined(BONES_4)
    uint at = v * 8u;
    float4x4 m = matrices[skin[at + 4u]] * as_type<float>(skin[at]);
    m += matrices[skin[at + 5u]] * as_type<float>(skin[at + 1u]);
    m += matrices[skin[at + 6u]] * as_type<float>(skin[at + 2u]);
    m += matrices[skin[at + 7u]] * as_type<float>(skin[at + 3u]);
    return m;
#else
    // A vertex without influences sums nothing.
    float4x4 m = float4x4(0.0);
    for (uint k = skin[v]; k < skin[v + 1u]; ++k)
    {
        uint influence = skin[k];
        m += matrices[influence & 0xFFFFu] * (float(influence >> 16u) * (65537.0 / 4294967296.0));
    }
    return m;
#endif
}

kernel void computeMain(device const float4x4* inMatrices [[buffer(0)]], device const uint* inVertices [[buffer(1)]],
                        device const uint* inSkin [[buffer(2)]], device uint* outVertices [[buffer(3)]],
                        constant SkinningParams& params [[buffer(4)]], uint3 id [[thread_position_in_grid]])
{
    uint v = id.x;
    if (v >= uint(params.g_VertCount))
        return;
    float4x4 m = BlendedMatrix(inMatrices, inSkin, v);
    float3x3 rotation = float3x3(m[0].xyz, m[1].xyz, m[2].xyz);
    uint stride = uint(params.g_VertStride);
    uint at = v * stride;
    for (uint w = 0u; w < stride; ++w)
        outVertices[at + w] = inVertices[at + w];
    WriteVector(outVertices, at, (m * float4(ReadVector(inVertices, at), 1.0)).xyz);
#if defined(NORMALS)
    WriteVector(outVertices, at + 3u, rotation * ReadVector(inVertices, at + 3u));
#endif
#if defined(TANGENTS)
    WriteVector(outVertices, at + kTangent, rotation * ReadVector(inVertices, at + kTangent));
    outVertices[at + kTangent + 3u] = inVertices[at + kTangent + 3u];
#endif
}
