#pragma once
// Label 1 without a call into the memory manager: the allocation entry points reach the calling thread's
// stack allocator directly when it belongs to the process's memory manager, and take the full path
// otherwise (before set-up, after shutdown, in debug mode, on threads without a stack, when it is full).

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
