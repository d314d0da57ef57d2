#include "Runtime/Allocator/JobTempAllocators.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

void SetupJobTempAllocators(MemoryManager& manager, size_t blockSize)
{
    const int kMaxBlocks = 64;
    const uint32_t size = (uint32_t)blockSize;
    auto* oneFrame =
        manager.CreateAllocator<ThreadsafeLinearAllocator>("ALLOC_TEMP_JOB_1_FRAME", size, kMaxBlocks, 1, true);
    auto* twoFrames =
        manager.CreateAllocator<ThreadsafeLinearAllocator>("ALLOC_TEMP_JOB_2_FRAMES", size, kMaxBlocks, 2, true);
    auto* fourFrames =
        manager.CreateAllocator<ThreadsafeLinearAllocator>("ALLOC_TEMP_JOB_4_FRAMES", size, kMaxBlocks, 4, true);
    auto* async =
        manager.CreateAllocator<ThreadsafeLinearAllocator>("ALLOC_TEMP_JOB_ASYNC", size, kMaxBlocks, 15, false);
    manager.BindLabel(kMemTempJob1Frame, oneFrame);
    manager.BindLabel(kMemTempJob2Frame, twoFrames);
    manager.BindLabel(kMemTempJob4Frame, fourFrames);
    manager.BindLabel(kMemTempJobAsync, async);
    manager.BindLabel(kMemTempJobAlloc, fourFrames);
    manager.BindLabel(kMemTempBackgroundJobAlloc, async);
}
