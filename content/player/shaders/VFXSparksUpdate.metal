// The Metal twin of VFXSparksUpdate.compute. A compute buffer reaches a kernel whole, its counter word first and
// its data after it: the dead list's and the indirect buffer's counters are taken through their own bindings. As
// Metal buffers carry no length of their own, the words of data each buffer holds come as "<buffer>Words".
#include <metal_stdlib>
using namespace metal;

struct VFXSparksUpdateValues
{
    float3 gravity;
    uint nbMax;
    uint dispatchWidth;
    float deltaTime;
    uint attributeBufferWords;
    uint deadListWords;
    uint indirectBufferWords;
};

static float3 Load3(device const uint* attributes, uint at)
{
    return float3(as_type<float>(attributes[at]), as_type<float>(attributes[at + 1u]),
                  as_type<float>(attributes[at + 2u]));
}

static void Store3(device uint* attributes, uint at, float3 value)
{
    attributes[at] = as_type<uint>(value.x);
    attributes[at + 1u] = as_type<uint>(value.y);
    attributes[at + 2u] = as_type<uint>(value.z);
}

kernel void computeMain(device uint* attributeBuffer [[buffer(0)]], device atomic_uint* deadList [[buffer(1)]],
                        device atomic_uint* indirectBuffer [[buffer(2)]],
                        constant VFXSparksUpdateValues& v [[buffer(3)]], uint3 group [[threadgroup_position_in_grid]],
                        uint3 local [[thread_position_in_threadgroup]])
{
    uint index = (group.y * v.dispatchWidth + group.x) * 64u + local.x;
    uint capacity = v.attributeBufferWords / 9u;
    device uint* attributes = attributeBuffer + 1;
    if (index >= v.nbMax || index >= capacity || attributes[8u * capacity + index] == 0u)
        return;
    uint ageAt = 6u * capacity + index * 2u;
    float age = as_type<float>(attributes[ageAt]) + v.deltaTime;
    attributes[ageAt] = as_type<uint>(age);
    if (age >= as_type<float>(attributes[ageAt + 1u]))
    {
        attributes[8u * capacity + index] = 0u;
        uint slot = atomic_fetch_add_explicit(deadList, 1u, memory_order_relaxed);
        if (slot < v.deadListWords)
            reinterpret_cast<device uint*>(deadList)[1 + slot] = index;
        return;
    }
    float3 velocity = Load3(attributes, 3u * capacity + index * 3u) + v.gravity * v.deltaTime;
    Store3(attributes, 3u * capacity + index * 3u, velocity);
    Store3(attributes, index * 3u, Load3(attributes, index * 3u) + velocity * v.deltaTime);
    uint listed = atomic_fetch_add_explicit(indirectBuffer, 1u, memory_order_relaxed);
    if (listed < v.indirectBufferWords)
        reinterpret_cast<device uint*>(indirectBuffer)[1 + listed] = index;
}
