/*
 * Hands out allocator identifiers, frees a block only after an ownership check, and books overhead
 * under the statistics lock.
 */
#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>

namespace
{
// Counting from 1 leaves 0 to mean no identifier.
std::atomic<uint32_t> s_NextAllocatorIdentifier{1};
} // namespace

BaseAllocator::BaseAllocator(const char* name, bool singleThreaded)
    : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1)), m_IsSingleThreaded(singleThreaded)
{
}

bool BaseAllocator::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}

void BaseAllocator::AddOverheadStats(size_t bytes)
{
    if (bytes == 0)
        return;
    if (!m_IsSingleThreaded)
        m_StatsLock.WriteLock();
    m_OverheadBytes += bytes;
    // Overhead is reserved memory too, so both totals rise together.
    m_ReservedBytes += bytes;
    if (!m_IsSingleThreaded)
        m_StatsLock.WriteUnlock();
}
