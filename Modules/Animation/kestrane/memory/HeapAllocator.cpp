#include "Modules/Animation/kestrane/memory/HeapAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace kestrane
{
namespace memory
{
// Every kestrane heap block is reported at the module's own location, whichever record asked for it.
static const char* const kHeapAllocatorSource = "Modules/Animation/kestrane/memory";
static const int kHeapAllocatorLine = 30;

void* HeapAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    return AllocateWithLabel((size_t)size, (size_t)alignment, m_Label, 0, kHeapAllocatorSource, kHeapAllocatorLine);
}

void HeapAllocator::Deallocate(void* pointer)
{
    FreeWithLabel(pointer, m_Label);
}
} // namespace memory
} // namespace kestrane
