#include "Modules/Audio/Public/AudioAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace audio
{
namespace memory
{
void* HeapAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    return AllocateWithLabel((size_t)size, (size_t)alignment, m_Label, 0, "Modules/Audio/Public/AudioAllocator",
                             __LINE__);
}

void HeapAllocator::Deallocate(void* pointer)
{
    FreeWithLabel(pointer, m_Label);
}
} // namespace memory
} // namespace audio
