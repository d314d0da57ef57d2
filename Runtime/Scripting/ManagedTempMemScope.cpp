/*
 * Each thread keeps its open scopes in a linked list through previous, with t_Innermost as its
 * head, so an allocation finds its scope without a lock. The mutex guards only the list of idle
 * stack allocators that the threads share. Begin pushes a scope, Allocate draws blocks from that
 * scope's allocator and records them, and End frees the blocks, hands the allocator back to the
 * pool and pops the scope.
 */
#include "Runtime/Scripting/ManagedTempMemScope.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cassert>
#include <mutex>

namespace
{
thread_local ManagedTempMemScope* t_Innermost = nullptr;

// Shared by every thread; an allocator is used by one thread at a time, the one whose scope holds it.
struct AllocatorPool
{
    std::mutex mutex;
    dynamic_array<StackAllocator*> free{kMemPoolAlloc};
};

AllocatorPool& Pool()
{
    // Never deleted, so the mutex and the list stay valid for code that runs late at process exit.
    static AllocatorPool* const pool = new AllocatorPool();
    return *pool;
}

StackAllocator* TakeAllocator()
{
    AllocatorPool& pool = Pool();
    {
        // The lock covers the list access only; a new allocator is made after its release, so
        // other threads do not wait for that.
        std::lock_guard lock(pool.mutex);
        if (!pool.free.empty())
        {
            StackAllocator* allocator = pool.free.back();
            pool.free.pop_back();
            return allocator;
        }
    }
    return ZORVA_NEW(StackAllocator, kMemPoolAlloc)(ManagedTempMemScope::kBlockSize, kMemTempOverflow,
                                                   "ManagedTempMem");
}

void ReturnAllocator(StackAllocator* allocator)
{
    AllocatorPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    pool.free.push_back(allocator);
}

void CleanupManagedTempMem(void*)
{
    ManagedTempMemScope::CleanupPool();
}

RuntimeInitCallbackRegistration s_ManagedTempMemRegistration(nullptr, &CleanupManagedTempMem, 0);
} // namespace

void ManagedTempMemScope::Begin(ManagedTempMemScope& scope, bool needsAllocator)
{
    scope.allocations.clear();
    scope.allocator = needsAllocator ? TakeAllocator() : nullptr;
    scope.previous = t_Innermost;
    t_Innermost = &scope;
}

void ManagedTempMemScope::End(ManagedTempMemScope& scope)
{
    // With A opened before B, ending A first would set t_Innermost to A's previous and drop B from
    // the list.
    assert(t_Innermost == &scope);
    if (scope.allocator != nullptr)
    {
        for (void* block : scope.allocations)
            scope.allocator->Deallocate(block);
        // Must come before ReturnAllocator: once the allocator is in the pool, another thread may
        // take it at once.
        scope.allocator->ReleaseAll();
        ReturnAllocator(scope.allocator);
        scope.allocator = nullptr;
    }
    scope.allocations.clear();
    t_Innermost = scope.previous;
}

void* ManagedTempMemScope::Allocate(size_t size)
{
    ManagedTempMemScope* scope = t_Innermost;
    if (scope == nullptr)
        return nullptr;
    if (scope->allocator == nullptr)
        scope->allocator = TakeAllocator();
    void* block = scope->allocator->Allocate(size, 16);
    if (block != nullptr)
        scope->allocations.push_back(block);
    return block;
}

bool ManagedTempMemScope::IsOpen()
{
    return t_Innermost != nullptr;
}

size_t ManagedTempMemScope::PooledAllocatorCount()
{
    AllocatorPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    return pool.free.size();
}

void ManagedTempMemScope::CleanupPool()
{
    AllocatorPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    // An allocator held by an open scope is not in this list; it survives, and End later puts it
    // into the emptied pool.
    for (StackAllocator* allocator : pool.free)
        ZORVA_DELETE(allocator, kMemPoolAlloc);
    pool.free.clear();
}
