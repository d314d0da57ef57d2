/*
 * Forwards requests to the engine heap, allocating and freeing under the same stored label and
 * passing the stored source location with each allocation.
 */
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace kestrane
{
namespace memory
{
void* HeapAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    return AllocateWithLabel((size_t)size, (size_t)alignment, m_Label, 0, m_Source, m_Line);
}

void HeapAllocator::Deallocate(void* pointer)
{
    FreeWithLabel(pointer, m_Label);
}
} // namespace memory
} // namespace kestrane
