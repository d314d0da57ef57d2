// The Metal twin of VFXIndirectArgs.compute. A compute buffer reaches a kernel whole, its counter word first and
// its data after it; as Metal buffers carry no length of their own, the words of data each buffer holds come as
// "<buffer>Words". The data starts one word into its buffer, so vectors are read and written word by word.
#include <metal_stdlib>
using namespace metal;

struct VFXIndirectArgsValues
{
    uint maxNb;
    uint offset;
    uint inputCpuBufferWords;
    uint inputGpuBufferWords;
    uint outputIndirectArgsWords;
    uint outputAdditionalWords;
};

kernel void computeMain(device const uint* inputCpuBuffer [[buffer(0)]], device const uint* inputGpuBuffer [[buffer(1)]],
                        device uint* outputIndirectArgs [[buffer(2)]], device uint* outputAdditional [[buffer(3)]],
                        constant VFXIndirectArgsValues& v [[buffer(4)]], uint3 id [[thread_position_in_grid]])
{
    uint i = id.x;
    if (i >= v.maxNb)
        return;
    uint e = v.offset + i;
    if (e >= v.inputCpuBufferWords / 4u || e >= v.outputIndirectArgsWords / 5u)
        return;
    device const uint* entry = inputCpuBuffer + 1 + 4u * e;
    uint n = e < v.inputGpuBufferWords ? inputGpuBuffer[1 + e] : 0u;
    int kind = int(entry[0]);
    uint words[5] = {0u, 0u, 0u, 0u, 0u};
    if (kind == 0)
    {
        words[0] = n;
        words[1] = 1u;
    }
    else if (kind == 1)
    {
        words[0] = 2u * n;
        words[1] = 1u;
    }
    else if (kind == 2)
    {
        words[0] = n > 16384u ? 12288u : 6u * n;
        words[1] = n > 16384u ? (n + 2047u) >> 11 : 1u;
    }
    else if (kind == 3)
    {
        words[0] = n > 8192u ? 36864u : 36u * n;
        words[1] = n > 8192u ? (n + 1023u) >> 10 : 1u;
    }
    else if (kind == 4)
    {
        words[0] = entry[1];
        words[1] = n;
        words[2] = entry[2];
        words[3] = entry[3];
    }
    else if (kind == -1)
    {
        words[0] = (n + 63u) / 64u;
        words[1] = 1u;
        words[2] = 1u;
        if (e < v.outputAdditionalWords / 2u)
        {
            outputAdditional[1 + 2u * e] = n;
            outputAdditional[2 + 2u * e] = entry[1];
        }
    }
    device uint* arguments = outputIndirectArgs + 1 + 5u * e;
    for (uint k = 0u; k < 5u; ++k)
        arguments[k] = words[k];
}
