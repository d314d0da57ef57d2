#pragma once
// The shader property names of the manager's kernels, turned into property identifiers once for the process by
// the first kernel look-up; until then each identifier is -1.

#include <cstdint>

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
} // namespace vfxproperties
