#pragma once
// Adapts the memory manager to the standard containers: storage is taken and freed under the label given
// as template argument.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>

template <class T, MemLabelIdentifier Label = kMemSTLId, int Alignment = 16> class stl_allocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;

    template <class U> struct rebind
    {
        typedef stl_allocator<U, Label, Alignment> other;
    };

    stl_allocator() noexcept = default;
    template <class U> stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept {}

    T* allocate(size_t n)
    {
        return static_cast<T*>(AllocateWithLabel(n * sizeof(T), Alignment, MemLabelId(Label), 0,
                                                 "Runtime/Allocator/STLAllocator", __LINE__));
    }
    void deallocate(T* p, size_t) { FreeWithLabel(p, MemLabelId(Label)); }
    // Containers raise the standard length error past this.
    size_t max_size() const noexcept { return 0x7FFFFFFF; }

    template <class U> bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept { return true; }
    template <class U> bool operator!=(const stl_allocator<U, Label, Alignment>&) const noexcept { return false; }
};
