#include "Modules/UI/LayoutMemory.h"

#include "Platform/Yoga/LayoutKit.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace UI
{
namespace
{
// Null when out of memory: the kit then makes no node.
void* AllocateLayoutMemory(size_t size)
{
    return ZORVA_MALLOC_NULL(kMemYoga, size);
}
void FreeLayoutMemory(void* block)
{
    ZORVA_FREE(kMemYoga, block);
}
} // namespace

void InstallLayoutMemoryHooks()
{
    // Refused by the kit while nodes of earlier hooks live; those keep their allocator.
    Yoga::SetMemoryHooks({&AllocateLayoutMemory, &FreeLayoutMemory});
}
} // namespace UI
