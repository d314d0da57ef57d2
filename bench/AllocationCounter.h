#pragma once
// Counts every heap allocation of the process while counting is on: the C allocation functions are replaced
// by ones that count, then hand on to the C library's own. Included by one file of a benchmark program only,
// since it defines them.

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);

namespace allocationcounter
{
inline std::atomic<bool> s_Counting{false};
inline std::atomic<uint64_t> s_Allocations{0};

inline void Count()
{
    if (s_Counting.load(std::memory_order_relaxed))
        s_Allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace allocationcounter

extern "C" void* malloc(size_t size)
{
    allocationcounter::Count();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    allocationcounter::Count();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size)
{
    allocationcounter::Count();
    return __libc_realloc(pointer, size);
}

extern "C" void* memalign(size_t alignment, size_t size)
{
    allocationcounter::Count();
    return __libc_memalign(alignment, size);
}

extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    allocationcounter::Count();
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** out, size_t alignment, size_t size)
{
    allocationcounter::Count();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr)
        return 12; // ENOMEM
    *out = pointer;
    return 0;
}
