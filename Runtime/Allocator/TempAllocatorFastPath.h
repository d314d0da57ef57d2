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
// holder asked saves a key look-up. Holder identifiers are never reused, so a copy cannot outlive its
// holder's meaning.
struct TLSAllocatorCache
{
    uint64_t holderIdentifier;
    void* allocator;
};
extern thread_local constinit TLSAllocatorCache t_TLSAllocatorCache;

// The calling thread's stack while it belongs to the process manager's holder; at all other times a stack
// without memory, whose bump never fits and whose pop matches no block, so both entry points fall through
// to the full path without a test of their own. The owning thread sets it when its stack changes; whoever
// makes or withdraws the process's holder resets it on every thread, before any stack is destroyed.
extern thread_local constinit std::atomic<StackAllocator*> t_FastPathTempStack;

inline StackAllocator* GetFastPathTempStack()
{
    return t_FastPathTempStack.load(std::memory_order_relaxed);
}

// The holder whose stacks the entry points reach (0: none); every thread's fast path is reset.
void SetProcessTempHolder(uint64_t holderIdentifier);
uint64_t GetProcessTempHolder();
// The same with 0, when that holder is still the process's.
void WithdrawProcessTempHolder(uint64_t holderIdentifier);
// The calling thread's stack of a holder changed: the fast path follows when it is the process's holder.
void SetFastPathTempStack(uint64_t holderIdentifier, StackAllocator* stack);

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
