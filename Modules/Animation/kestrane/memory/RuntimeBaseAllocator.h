#pragma once
// The two-operation allocator through which every kestrane record, and the audio mixer's run-time data, is
// obtained: the same building code then places a structure on the heap, inside a pre-sized buffer or in the
// chained blocks an asset owns. There is no virtual destructor: an owner destroys the implementation it made,
// never through this interface, so the destructor is protected.

#include <cstdint>

class RuntimeBaseAllocator
{
public:
    RuntimeBaseAllocator() = default;
    RuntimeBaseAllocator(const RuntimeBaseAllocator&) = delete;
    RuntimeBaseAllocator& operator=(const RuntimeBaseAllocator&) = delete;

    // At least size bytes at the power-of-two alignment, or null.
    virtual void* Allocate(uint64_t size, uint64_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~RuntimeBaseAllocator() = default;
};
