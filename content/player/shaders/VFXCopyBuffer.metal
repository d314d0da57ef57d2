// The Metal twin of VFXCopyBuffer.compute, its kernels built with the same words. A compute buffer reaches a
// kernel whole, its counter word first and its data after it; as Metal buffers carry no length of their own, the
// words of data each buffer holds come as "<buffer>Words".
#include <metal_stdlib>
using namespace metal;

struct VFXCopyBufferValues
{
    uint size;
    uint dispatchWidth;
    uint dstOffset;
    uint srcOffset;
    uint dstBufferWords;
    uint srcBufferWords;
    uint dstStructBufferWords;
};

static uint Room(uint length, uint start)
{
    return start < length ? length - start : 0u;
}

kernel void computeMain(
#if defined(COPY)
    device uint* dstBuffer [[buffer(0)]], device const uint* srcBuffer [[buffer(1)]],
#elif defined(DEAD_LIST)
    device uint* dstStructBuffer [[buffer(0)]],
#else
    device uint* dstBuffer [[buffer(0)]],
#endif
    constant VFXCopyBufferValues& v [[buffer(2)]], uint3 group [[threadgroup_position_in_grid]],
    uint3 groups [[threadgroups_per_grid]], uint3 local [[thread_position_in_threadgroup]])
{
    uint limit = v.size;
#if defined(COPY)
    device uint* destination = dstBuffer + 1;
    device const uint* source = srcBuffer + 1;
    limit = min(limit, min(Room(v.dstBufferWords, v.dstOffset), Room(v.srcBufferWords, v.srcOffset)));
#elif defined(DEAD_LIST)
    device uint* destination = dstStructBuffer + 1;
    limit = min(limit, v.dstStructBufferWords);
#else
    device uint* destination = dstBuffer + 1;
    limit = min(limit, v.dstBufferWords);
#endif
    uint stride = groups.x * groups.y * 64u;
    uint i = (group.y * v.dispatchWidth + group.x) * 64u + local.x;
    while (i < limit)
    {
#if defined(COPY)
        destination[v.dstOffset + i] = source[v.srcOffset + i];
#elif defined(DEAD_LIST)
        destination[i] = v.size - 1u - i;
#else
        destination[i] = 0u;
#endif
        if (limit - i <= stride)
            break;
        i += stride;
    }
}
