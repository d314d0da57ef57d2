#pragma once
// The kit's allocator hook. Every kit object and every block the kit's user hands the kit is allocated and freed
// through the installed allocator, and each request carries the source location and a short text naming what is
// allocated, so that an owner can account for every block. Until an allocator is installed (and after it is
// uninstalled) the kit's own AnsiAllocator serves: install one before the kit allocates and uninstall it only
// after everything allocated through it has been freed.

#include <cstddef>

namespace Geo
{
class IGeoMemoryAllocator
{
public:
    virtual ~IGeoMemoryAllocator() = default;
    // Alignment is a power of two; null when the memory is not there.
    virtual void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* text) = 0;
    virtual void Free(void* block, const char* file, int line, const char* text) = 0;
};

// The C library heap: plain allocation up to alignment 8, aligned allocation above; the location and text are
// ignored.
class AnsiAllocator final : public IGeoMemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* text) override;
    void Free(void* block, const char* file, int line, const char* text) override;
};

// Null installs the kit's own AnsiAllocator again.
void GeoInstallMemoryAllocator(IGeoMemoryAllocator* allocator);
IGeoMemoryAllocator* GeoGetMemoryAllocator();

void* GeoAlloc(size_t size, size_t alignment, const char* file, int line, const char* text);
// Null is ignored and reaches no allocator.
void GeoFree(void* block, const char* file, int line, const char* text);
} // namespace Geo

#define GEO_ALIGNED_MALLOC(size, alignment, text) ::Geo::GeoAlloc((size), (alignment), __FILE__, __LINE__, (text))
#define GEO_ALIGNED_FREE(block, text) ::Geo::GeoFree((block), __FILE__, __LINE__, (text))
