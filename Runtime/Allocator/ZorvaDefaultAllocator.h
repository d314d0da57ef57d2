#pragma once
// The general heap allocator behind most labels. Each block carries an 8-byte header before it:
// (size * 2) + padding flag, and when padded, the 32-bit word before the header holds (padding * 2) + 1.
// Live blocks are registered in an address tree so that ownership is four table reads and a bit test.

#include "Runtime/Allocator/AllocationAddressTree.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Mutex.h"

template <class LLAlloc> class ZorvaDefaultAllocator : public BaseAllocator
{
public:
    // Bytes that every block costs beyond its size: the header and the worst padding of a 16-byte alignment.
    static constexpr size_t kBlockOverhead = 23;

    explicit ZorvaDefaultAllocator(const char* name);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetAllocationSize(const void* p) const override;

protected:
    // Adds a placed block to the address tree and the statistics; false when the tree cannot take it.
    virtual bool RegisterBlock(void* p);

private:
    static uint64_t& HeaderOf(const void* p) { return *(uint64_t*)((char*)p - 8); }
    static size_t PaddingOf(const void* p);
    static size_t PaddingFor(const char* raw, size_t alignment);
    static char* PlaceBlock(char* raw, size_t size, size_t alignment);
    void* RehomeMovedBlock(char* raw, char* block, size_t size, size_t alignment);
    void UnregisterBlock(void* p);
    void UnregisterBlockLocked(void* p);

    mutable Mutex m_Mutex;
    AllocationAddressTree m_Tree;
};

extern template class ZorvaDefaultAllocator<LowLevelAllocator>;
