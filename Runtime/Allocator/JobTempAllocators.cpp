/*
 * Creates four linear allocators for the job temporaries, binds six labels to them and publishes
 * them for lookup by label without the manager. The manager owns the allocators; the table here
 * only holds their addresses. Setup fills the table and ClearJobTempFastPath empties single
 * entries.
 */
#include "Runtime/Allocator/JobTempAllocators.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TempAllocatorFastPath.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include <utility>

// Indexed by label identifier, hence 9 elements for 0 to 8. Static storage starts as null, meaning
// nothing is published; the code here writes only 3 to 8.
std::atomic<ThreadsafeLinearAllocator*> g_FastPathJobTempAllocators[kMemLastTemporaryId + 1];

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
    // Two labels have no allocator of their own: this one shares the four-frame allocator and the
    // background label shares the async one.
    manager.BindLabel(kMemTempJobAlloc, fourFrames);
    manager.BindLabel(kMemTempBackgroundJobAlloc, async);

    // Only the process's manager is reached through the allocation entry points.
    if (&manager != memory_manager_detail::g_MemoryManager.load(std::memory_order_acquire))
        return;
    // Published after the BindLabel calls, because binding one of these labels withdraws its
    // entry.
    const std::pair<MemLabelId, ThreadsafeLinearAllocator*> bindings[] = {
        {kMemTempJob1Frame, oneFrame}, {kMemTempJob2Frame, twoFrames}, {kMemTempJob4Frame, fourFrames},
        {kMemTempJobAsync, async},     {kMemTempJobAlloc, fourFrames}, {kMemTempBackgroundJobAlloc, async}};
    // The release store lets a thread that loads the pointer with acquire see a fully constructed
    // allocator.
    for (const auto& [label, allocator] : bindings)
        g_FastPathJobTempAllocators[label.identifier].store(allocator, std::memory_order_release);
}

void ClearJobTempFastPath(MemLabelId label)
{
    // Other labels are ignored. The test also guards the index: label 10 would lie past the end of
    // the table.
    if (label.identifier >= kMemTempJobAllocId && label.identifier <= kMemLastTemporaryId)
        g_FastPathJobTempAllocators[label.identifier].store(nullptr, std::memory_order_release);
}
