/*
 * Sends the kit's allocations and frees through one atomic allocator pointer, which starts at the
 * C heap default.
 */
#include "Platform/Enlighten/GeoMemory.h"

#include <atomic>
#include <cstdlib>

namespace Geo
{
namespace
{
AnsiAllocator s_DefaultAllocator;
std::atomic<IGeoMemoryAllocator*> s_Allocator{&s_DefaultAllocator};
} // namespace

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*, int, const char*)
{
    // A zero-byte request still gets a block of its own, so that null only ever means failure.
    if (size == 0)
        size = 1;
    // malloc already aligns to at least 8; a larger power of two is 16 or more, which
    // posix_memalign accepts. Both kinds of block go back through free.
    if (alignment <= 8)
        return std::malloc(size);
    void* block = nullptr;
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

void AnsiAllocator::Free(void* block, const char*, int, const char*)
{
    std::free(block);
}

void GeoInstallMemoryAllocator(IGeoMemoryAllocator* allocator)
{
    // Release pairs with the acquire in GeoGetMemoryAllocator, so a thread that sees the new
    // pointer also sees the allocator's finished construction.
    s_Allocator.store(allocator != nullptr ? allocator : &s_DefaultAllocator, std::memory_order_release);
}

IGeoMemoryAllocator* GeoGetMemoryAllocator()
{
    return s_Allocator.load(std::memory_order_acquire);
}

void* GeoAlloc(size_t size, size_t alignment, const char* file, int line, const char* text)
{
    return GeoGetMemoryAllocator()->Allocate(size, alignment, file, line, text);
}

void GeoFree(void* block, const char* file, int line, const char* text)
{
    if (block != nullptr)
        GeoGetMemoryAllocator()->Free(block, file, line, text);
}
} // namespace Geo
