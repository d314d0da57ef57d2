#pragma once
// The shader property names of the manager's kernels, turned into property identifiers once for the process by
// the first kernel look-up; until then each identifier is -1.

#include <cstdint>

class ComputeBuffer;
class ComputeShader;

namespace vfxproperties
{
enum Property : int32_t
{
    kMaxNb,
    kOffset,
    kInputCpuBuffer,
    kInputGpuBuffer,
    kOutputIndirectArgs,
    kOutputAdditional,
    kDstStructBuffer,
    kDstBuffer,
    kDstOffset,
    kSrcBuffer,
    kSrcOffset,
    kSize,
    kInputSequence,
    kSortedSequence,
    kDeadElementCount,
    kElementCount,
    kSubArraySize,
    kDispatchWidth,
    kPropertyCount
};

void Initialize();
int32_t Get(Property property);
// The identifier of any name (kernel names).
int32_t GetID(const char* name);
// Binds the buffer (none: null) to the kernel under `name`, and sets the unsigned value "<name>Words" to the
// 32-bit words the buffer holds (0 without one), for kernels that cannot ask a buffer its length (Metal's);
// other kernels have no such value.
void SetKernelBuffer(ComputeShader& shader, int32_t kernel, int32_t name, const ComputeBuffer* buffer);
} // namespace vfxproperties
