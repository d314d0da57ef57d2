#include "Modules/Animation/kestrane/memory/InPlaceAllocator.h"

namespace kestrane
{
namespace memory
{
void* InPlaceAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    // Offsets from the base, so that no address past the buffer is ever formed.
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_Base);
    const uintptr_t current = reinterpret_cast<uintptr_t>(m_Current);
    const uintptr_t mask = alignment > 1 ? (uintptr_t)alignment - 1 : 0;
    const uint64_t offset = ((current + mask) & ~mask) - base;
    if (offset > m_Size || size > m_Size - offset)
        return nullptr;
    m_Current = m_Base + offset + size;
    return m_Base + offset;
}
} // namespace memory
} // namespace kestrane
