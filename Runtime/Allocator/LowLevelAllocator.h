#pragma once
// The C library heap under the general heap allocator.

#include <cstddef>
#include <cstdlib>

struct LowLevelAllocator
{
    static void* Malloc(size_t size) { return malloc(size); }
    static void* Realloc(void* p, size_t size) { return realloc(p, size); }
    static void Free(void* p) { free(p); }
};
