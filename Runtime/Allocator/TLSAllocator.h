#pragma once
// Holder of the per-thread stack allocators behind label 1. Each engine thread hands its stack to the holder
// in its thread initialisation; requests reach the calling thread's stack through thread-local storage,
// without locks. A registry of 128 slots lets statistics sum the stacks of all threads.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/TempAllocatorFastPath.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <pthread.h>

class MemoryManager;

template <class Allocator> class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name, MemoryManager* manager = nullptr);
    ~TLSAllocator() override;

    Allocator* GetCurrentAllocator() const
    {
        TLSAllocatorCache& cache = t_TLSAllocatorCache;
        if (cache.holderIdentifier == m_HolderIdentifier)
            return static_cast<Allocator*>(cache.allocator);
        Allocator* allocator = static_cast<Allocator*>(pthread_getspecific(m_Key));
        cache = TLSAllocatorCache{m_HolderIdentifier, allocator};
        return allocator;
    }

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetAllocationSize(const void* p) const override;
    bool IsUsable() const override { return GetCurrentAllocator() != nullptr; }

    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetOverheadBytes() const override;

    // Makes the allocator the calling thread's stack.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Destroys the calling thread's stack and frees it under label 17.
    void ThreadCleanup() override;
    void FrameUpdate(bool isFinal) override;

    uint64_t GetHolderIdentifier() const { return m_HolderIdentifier; }

private:
    void DestroyAllocator(Allocator* allocator);
    size_t SumOverStacks(size_t (BaseAllocator::*statistic)() const) const;
    void SetCurrentAllocator(Allocator* allocator);

    uint64_t m_HolderIdentifier;

    mutable Mutex m_Mutex;
    Allocator* m_Registry[kMaxThreads] = {};
    // One key per holder: the memory manager has one holder, and a second manager (tests) keeps its own.
    pthread_key_t m_Key;
    MemoryManager* m_Manager;
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
