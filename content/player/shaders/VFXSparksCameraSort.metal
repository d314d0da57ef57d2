// The Metal twin of VFXSparksCameraSort.compute. A compute buffer reaches a kernel whole, its counter word first
// and its data after it; as Metal buffers carry no length of their own, the words of data each buffer holds come
// as "<buffer>Words". The data starts one word into its buffer, so pairs are written word by word.
#include <metal_stdlib>
using namespace metal;

struct VFXSparksCameraSortValues
{
    float3 cameraPosition;
    uint nbMax;
    uint dispatchWidth;
    uint attributeBufferWords;
    uint indirectBufferWords;
    uint sortBufferAWords;
};

kernel void computeMain(device const uint* attributeBuffer [[buffer(0)]], device const uint* indirectBuffer [[buffer(1)]],
                        device const uint* deadListCount [[buffer(2)]], device uint* sortBufferA [[buffer(3)]],
                        constant VFXSparksCameraSortValues& v [[buffer(4)]],
                        uint3 group [[threadgroup_position_in_grid]], uint3 local [[thread_position_in_threadgroup]])
{
    uint i = (group.y * v.dispatchWidth + group.x) * 64u + local.x;
    uint dead = deadListCount[1];
    if (dead >= v.nbMax || i >= v.nbMax - dead || i >= v.indirectBufferWords || i >= v.sortBufferAWords / 2u)
        return;
    uint capacity = v.attributeBufferWords / 9u;
    if (capacity == 0u)
        return;
    device const uint* attributes = attributeBuffer + 1;
    uint index = min(indirectBuffer[1 + i], capacity - 1u);
    float3 position = float3(as_type<float>(attributes[index * 3u]), as_type<float>(attributes[index * 3u + 1u]),
                             as_type<float>(attributes[index * 3u + 2u]));
    sortBufferA[1 + 2u * i] = as_type<uint>(distance(position, v.cameraPosition));
    sortBufferA[2 + 2u * i] = index;
}
