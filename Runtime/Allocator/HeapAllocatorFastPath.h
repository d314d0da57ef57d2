#pragma once
// Heap labels without a call into the memory manager. While the process's memory manager is set up (not in
// debug mode), each non-temporary built-in label bound to a heap allocator that keeps freed small blocks per
// thread is published here. The allocation entry points then take a small block from the calling thread's
// kept blocks directly, and hand a freed block straight to that allocator, which keeps or frees it when it
// owns it. Everything else (other sizes or alignments, nothing kept, a block the allocator does not own, a
// label bound elsewhere since) takes the manager's path, which answers exactly as before.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator;

// Requests up to this size and alignment 16 can be served from kept blocks.
constexpr size_t kFastPathHeapMaxSize = 256;

extern std::atomic<BaseAllocator*> g_FastPathHeaps[kMemLabelBuiltinCount];

// A kept block of the thread for the size (1 to kFastPathHeapMaxSize), or null.
void* TakeKeptHeapBlock(BaseAllocator* heap, size_t size);
// False when the heap does not own the block: the manager then finds its owner.
bool FreeToHeap(BaseAllocator* heap, void* p);
// Published by the process's manager once its allocators are ready; cleared when a label is bound again
// and at shutdown.
void PublishHeapFastPath(MemLabelId label, BaseAllocator* heap);
void ClearHeapFastPath(MemLabelId label);

inline BaseAllocator* GetFastPathHeap(MemLabelId label)
{
    if ((uint32_t)label.identifier >= (uint32_t)kMemLabelBuiltinCount)
        return nullptr;
    return g_FastPathHeaps[label.identifier].load(std::memory_order_acquire);
}
