#pragma once
// Temporary memory for script calls, per thread ("ManagedTempMem"): a scope is opened around a stretch of
// script work and every block taken from it is freed when the scope ends. Each open scope works on a stack
// allocator of 16 KB taken from a shared pool and given back at its end, so a thread that runs script work
// again and again reuses the same few allocators. Scopes nest; a block belongs to the innermost open scope
// of its thread. Larger requests overflow to the temporary-overflow label.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class StackAllocator;

struct ManagedTempMemScope
{
    static constexpr size_t kBlockSize = 0x4000;

    // needsAllocator false: the allocator is taken from the pool on the scope's first allocation only.
    static void Begin(ManagedTempMemScope& scope, bool needsAllocator = true);
    // Frees the scope's blocks in the order they were taken; scopes end in the reverse order of their
    // beginning.
    static void End(ManagedTempMemScope& scope);
    // A block of the innermost open scope (16-byte aligned); null when the thread has no open scope.
    static void* Allocate(size_t size);
    static bool IsOpen();

    // Allocators in the pool, not counting those that open scopes hold.
    static size_t PooledAllocatorCount();
    // Destroys the pooled allocators (at shutdown; scopes opened later make new ones).
    static void CleanupPool();

    ManagedTempMemScope* previous = nullptr;
    StackAllocator* allocator = nullptr;
    dynamic_array<void*> allocations{kMemScriptManager};
};
