// The Metal twin of VFXSparksInit.compute. A compute buffer reaches a kernel whole, its counter word first and
// its data after it: the dead list's counter is taken through the dead list's own binding. As Metal buffers carry
// no length of their own, the words of data each buffer holds come as "<buffer>Words".
#include <metal_stdlib>
using namespace metal;

struct VFXSparksInitValues
{
    float4x4 localToWorld;
    uint nbSpawned;
    uint spawnIndex;
    uint dispatchWidth;
    uint systemSeed;
    float lifetime;
    uint attributeBufferWords;
    uint deadListWords;
};

static uint Hash(uint x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

static float Random(thread uint& state)
{
    state = Hash(state);
    return float(state >> 8) / 16777216.0;
}

static void Store3(device uint* attributes, uint at, float3 value)
{
    attributes[at] = as_type<uint>(value.x);
    attributes[at + 1u] = as_type<uint>(value.y);
    attributes[at + 2u] = as_type<uint>(value.z);
}

kernel void computeMain(device uint* attributeBuffer [[buffer(0)]], device atomic_uint* deadList [[buffer(1)]],
                        device const uint* deadListCount [[buffer(2)]], constant VFXSparksInitValues& v [[buffer(3)]],
                        uint3 group [[threadgroup_position_in_grid]], uint3 local [[thread_position_in_threadgroup]])
{
    uint i = (group.y * v.dispatchWidth + group.x) * 64u + local.x;
    if (i >= v.nbSpawned || i >= deadListCount[1])
        return;
    uint capacity = v.attributeBufferWords / 9u;
    // The counter's decrement answers the value before it: the slot is the one below.
    uint slot = atomic_fetch_sub_explicit(deadList, 1u, memory_order_relaxed) - 1u;
    if (slot >= v.deadListWords)
        return;
    uint index = reinterpret_cast<device const uint*>(deadList)[1 + slot];
    if (index >= capacity)
        return;
    device uint* attributes = attributeBuffer + 1;
    uint state = Hash(v.systemSeed ^ Hash(v.spawnIndex + i));
    float angle = 6.2831853 * Random(state);
    float spread = 0.35 * sqrt(Random(state));
    float3 direction = normalize(float3(cos(angle) * spread, 1.0, sin(angle) * spread));
    float speed = 1.5 + Random(state);
    float life = v.lifetime * (0.5 + 0.5 * Random(state));
    float3x3 turn = float3x3(v.localToWorld[0].xyz, v.localToWorld[1].xyz, v.localToWorld[2].xyz);
    Store3(attributes, index * 3u, (v.localToWorld * float4(0.0, 0.0, 0.0, 1.0)).xyz);
    Store3(attributes, 3u * capacity + index * 3u, turn * direction * speed);
    attributes[6u * capacity + index * 2u] = as_type<uint>(0.0f);
    attributes[6u * capacity + index * 2u + 1u] = as_type<uint>(life);
    attributes[8u * capacity + index] = 1u;
}
