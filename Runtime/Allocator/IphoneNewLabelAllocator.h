#pragma once
// Allocator on the C library heap with no header of its own: the bootstrap allocator of the memory manager
// and the allocator of operator new. It keeps no statistics. Its blocks are remembered in an address set so
// that ownership can be answered for any pointer: asking the C library for the size of a pointer it did not
// hand out is not safe here.

#include "Runtime/Allocator/AllocationAddressTree.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetAllocationSize(const void* p) const override;

    size_t GetUsedBytes() const override { return 0; }
    size_t GetReservedBytes() const override { return 0; }
    size_t GetPeakUsedBytes() const override { return 0; }
    size_t GetOverheadBytes() const override { return 0; }
    uint32_t GetAllocationCount() const override { return 0; }

protected:
    // Adds a block to the address set; false when the set cannot take it.
    virtual bool Track(void* p);

private:
    void* Remember(void* p);
    void Forget(void* p);

    mutable Mutex m_Mutex;
    AllocationAddressTree m_Blocks;
};
