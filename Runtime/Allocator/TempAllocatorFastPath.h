#pragma once
// Temporary labels without a call into the memory manager. Label 1: the allocation entry points reach the
// calling thread's stack allocator directly when it belongs to the process's memory manager, and take the
// full path otherwise (before set-up, after shutdown, in debug mode, on threads without a stack, when it is
// full). Labels 3 to 8: the entry points call the job-temporary allocator bound to the label directly while
// the process's memory manager publishes it.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/StackAllocator.h"

#include <atomic>
#include <cstdint>

// The key of a stack-allocator holder is the truth; this thread-local copy of its value for the last
// holder asked makes label 1 requests cheap. Holder identifiers are never reused, so a copy cannot outlive
// its holder's meaning.
struct TLSAllocatorCache
{
    uint64_t holderIdentifier;
    void* allocator;
};
extern thread_local constinit TLSAllocatorCache t_TLSAllocatorCache;

// Identifier of the process manager's holder while it is ready; 0 otherwise.
extern std::atomic<uint64_t> g_ProcessTempHolderIdentifier;

inline StackAllocator* GetFastPathTempStack()
{
    const TLSAllocatorCache& cache = t_TLSAllocatorCache;
    if (cache.holderIdentifier != g_ProcessTempHolderIdentifier.load(std::memory_order_relaxed))
        return nullptr;
    return static_cast<StackAllocator*>(cache.allocator);
}

class ThreadsafeLinearAllocator;

// The job-temporary allocator of each label from 3 to 8 while the process's memory manager is set up with
// them (not in debug mode); null otherwise, and for a label bound to anything else.
extern std::atomic<ThreadsafeLinearAllocator*> g_FastPathJobTempAllocators[kMemLastTemporaryId + 1];

inline ThreadsafeLinearAllocator* GetFastPathJobTempAllocator(MemLabelId label)
{
    if ((uint32_t)(label.identifier - kMemTempJobAllocId) > (uint32_t)(kMemLastTemporaryId - kMemTempJobAllocId))
        return nullptr;
    return g_FastPathJobTempAllocators[label.identifier].load(std::memory_order_relaxed);
}

// What the memory manager does for these labels, minus the look-up: the size and alignment checked and
// raised, the out-of-memory report unless the options let the call fail.
void* AllocateJobTemp(ThreadsafeLinearAllocator* allocator, size_t size, size_t alignment, MemLabelId label,
                      int options, const char* file, int line);
void FreeJobTemp(ThreadsafeLinearAllocator* allocator, void* p);
