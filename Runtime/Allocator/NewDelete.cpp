// The global operator new and delete go through the memory manager under label 13 ("NewDelete").

#include "Runtime/Allocator/MemoryManager.h"

#include <new>

namespace
{
// A throwing operator new may not return null: after the manager's report the standard failure is raised.
void* NewOrThrow(size_t size, size_t alignment, const char* file)
{
    // Standard C++ wants a non-null pointer even for zero bytes, so an empty request becomes 4;
    // other sizes pass unchanged.
    void* p = GetMemoryManager().Allocate(size == 0 ? 4 : size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Failure comes back as null for the caller to test. The operators built on this are noexcept, so
// an exception escaping from them would terminate the process.
void* NewNoThrow(size_t size, size_t alignment, const char* file)
{
    return GetMemoryManager().Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
}

// The label must stay the one both allocation helpers pass, so that a block is freed under the
// label it was taken with.
void Delete(void* p) noexcept
{
    GetMemoryManager().Deallocate(p, kMemNewDelete);
}
} // namespace

void* operator new(size_t size)
{
    return NewOrThrow(size, 16, "Overloaded New");
}
void* operator new[](size_t size)
{
    return NewOrThrow(size, 16, "Overloaded New[]");
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewNoThrow(size, 16, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewNoThrow(size, 16, "Overloaded New[]");
}
// Chosen by the compiler for types aligned more strictly than plain new guarantees: a type
// declared alignas(64) arrives here with 64 instead of the fixed 16.
void* operator new(size_t size, std::align_val_t alignment)
{
    return NewOrThrow(size, (size_t)alignment, "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewOrThrow(size, (size_t)alignment, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewNoThrow(size, (size_t)alignment, "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewNoThrow(size, (size_t)alignment, "Overloaded New[]");
}

void operator delete(void* p) noexcept
{
    Delete(p);
}
void operator delete[](void* p) noexcept
{
    Delete(p);
}
// The size is dropped: the manager's Deallocate takes only the pointer and the label.
void operator delete(void* p, size_t) noexcept
{
    Delete(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Delete(p);
}
// Runs when a constructor throws inside a new (std::nothrow) expression; an ordinary delete does
// not pick it.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Delete(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    Delete(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    Delete(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    Delete(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    Delete(p);
}
