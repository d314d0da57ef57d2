#pragma once
// Creating and releasing kestrane records through a RuntimeBaseAllocator. Records are plain data: nothing is
// destroyed, only given back, and a destroy operation releases a record's arrays before the record itself.

#include "Modules/Animation/kestrane/OffsetPtr.h"
#include "Modules/Animation/kestrane/memory/InPlaceAllocator.h"
#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace kestrane
{
// A default-constructed record, or null when the allocator has no room.
template <class T> T* CreateRecord(RuntimeBaseAllocator& allocator, size_t alignment = alignof(T))
{
    static_assert(std::is_trivially_destructible_v<T>, "kestrane records are released, never destroyed");
    void* memory = allocator.Allocate(sizeof(T), alignment);
    return memory != nullptr ? new (memory) T() : nullptr;
}

// count default-constructed elements; null for a count of 0 or when the allocator has no room.
template <class T> T* AllocateArray(RuntimeBaseAllocator& allocator, uint32_t count, size_t alignment = alignof(T))
{
    static_assert(std::is_trivially_destructible_v<T>, "kestrane records are released, never destroyed");
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate((uint64_t)sizeof(T) * count, alignment);
    if (memory == nullptr)
        return nullptr;
    T* elements = static_cast<T*>(memory);
    for (uint32_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}

// An array of count pointers, each pointing at prototype's target (normally null).
template <class T>
OffsetPtr<T>* AllocateOffsetPtrArray(RuntimeBaseAllocator& allocator, uint32_t count, const OffsetPtr<T>& prototype,
                                     size_t alignment = alignof(OffsetPtr<T>))
{
    OffsetPtr<T>* elements = AllocateArray<OffsetPtr<T>>(allocator, count, alignment);
    for (uint32_t i = 0; elements != nullptr && i < count; ++i)
        elements[i] = prototype;
    return elements;
}

// Creation in one block: the builder adds up the record (its size a multiple of 16) and its arrays in falling
// alignment, allocates the total once at alignment 64, wraps it in an InPlaceAllocator and carves the record,
// then each array with this. The total being exact, no carve comes back null; a record made so is released
// with one Deallocate of its address.
template <class T> T* CarveArray(memory::InPlaceAllocator& block, uint32_t count, size_t alignment, const T& value)
{
    if (count == 0)
        return nullptr;
    T* elements = static_cast<T*>(block.Allocate((uint64_t)sizeof(T) * count, alignment));
    for (uint32_t i = 0; elements != nullptr && i < count; ++i)
        new (elements + i) T(value);
    return elements;
}

// Gives a block back; null is ignored.
inline void Release(RuntimeBaseAllocator& allocator, void* block)
{
    if (block != nullptr)
        allocator.Deallocate(block);
}
template <class T> void Release(RuntimeBaseAllocator& allocator, OffsetPtr<T>& pointer)
{
    Release(allocator, static_cast<void*>(pointer.Get()));
    pointer = nullptr;
}

// Copies the count floats of an array member into buffer.
inline void CopyFloatArray(float* buffer, uint32_t count, const OffsetPtr<float>& data)
{
    if (count > 0 && !data.IsNull())
        std::memcpy(buffer, data.Get(), sizeof(float) * count);
}
} // namespace kestrane
