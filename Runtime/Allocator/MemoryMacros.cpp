/*
 * Hands labelled requests to the process's MemoryManager, which picks the allocator from the
 * label. The functions mostly pass their arguments straight on; the zeroed ones first multiply
 * count by size and refuse a product that does not fit in size_t.
 */
#include "Runtime/Allocator/MemoryMacros.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <cstring>

void* AllocateWithLabel(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* NewWithLabel(size_t size, MemLabelId label, size_t alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void* AllocateZeroedWithLabel(size_t count, size_t size, size_t alignment, MemLabelId label, int options,
                              const char* file, int line)
{
    size_t total;
    // Without this check a wrapped product would yield a block far smaller than asked for: with a
    // 64-bit size_t, count 2^61 and size 8 wrap to 0.
    if (__builtin_mul_overflow(count, size, &total))
    {
        bool mayFail = (options & kAllocateOptionReturnNullIfOutOfMemory) != 0;
        DebugStringToFile("Overflow in memory allocator.", "Runtime/Allocator/MemoryManager", __LINE__,
                          mayFail ? 0x200 : 0x11);
        return nullptr;
    }
    void* p = GetMemoryManager().Allocate(total, alignment, label, options, file, line);
    // The manager serves a zero size as one byte, so that byte is cleared too.
    if (p)
        memset(p, 0, total == 0 ? 1 : total);
    return p;
}

void* ReallocateWithLabel(void* p, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                          int line)
{
    return GetMemoryManager().Reallocate(p, size, alignment, label, options, file, line);
}

void FreeWithLabel(void* p, MemLabelId label)
{
    GetMemoryManager().Deallocate(p, label);
}

void DeleteWithLabel(void* p, MemLabelId label) noexcept
{
    GetMemoryManager().Deallocate(p, label);
}

void* CheckedCalloc(size_t count, size_t size)
{
    size_t total;
    if (__builtin_mul_overflow(count, size, &total))
    {
        DebugStringToFile("Overflow in memory allocator.", "Runtime/Allocator/MemoryManager", __LINE__, 0x11);
        return nullptr;
    }
    // This block comes from the C library and not from a label's allocator, so it is released with
    // free.
    return calloc(count, size);
}
