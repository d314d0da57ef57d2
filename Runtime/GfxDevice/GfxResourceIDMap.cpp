/*
 * Stores pointers by ID in a two-level table whose pages appear on demand. SetResource takes no
 * lock while the page exists and turns to GetOrCreatePage otherwise, whose release store pairs
 * with the acquire loads of the page pointers.
 */
#include "Runtime/GfxDevice/GfxResourceIDMap.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
constexpr size_t kPageBytes = GfxResourceIDMap::kPageSize * sizeof(void*);
constexpr size_t kPageAlignment = 64;
} // namespace

GfxResourceIDMap::~GfxResourceIDMap()
{
    if (!m_NotOwned)
        Clear();
}

void GfxResourceIDMap::ReportOutOfRange(const char* operation, uint32_t id)
{
    ErrorStringMsg("Resource ID out of range in %s: %u (max is %u)", operation, id, kMaxID);
}

void GfxResourceIDMap::SetResource(uint32_t id, void* resource)
{
    if (id > kMaxID)
    {
        ReportOutOfRange("SetResource", id);
        return;
    }
    // The upper bits choose the page, the lower ten the entry: ID 0x12345 lands in page 72, entry
    // 837.
    const uint32_t pageIndex = id >> kPageBits;
    void** page = m_Pages[pageIndex].load(std::memory_order_acquire);
    if (page == nullptr)
        page = GetOrCreatePage(pageIndex);
    page[id & (kPageSize - 1)] = resource;
}

void** GfxResourceIDMap::GetOrCreatePage(uint32_t pageIndex)
{
    CountingLock::AutoLock lock(m_Lock);
    // Looked up again under the lock, since another thread may have made the page after the caller
    // saw null.
    void** page = m_Pages[pageIndex].load(std::memory_order_acquire);
    if (page == nullptr)
    {
        page = static_cast<void**>(ZORVA_MALLOC_ALIGNED(kMemGfxDevice, kPageBytes, kPageAlignment));
        memset(page, 0, kPageBytes);
        // Published only once zeroed: readers never see a page with stale entries.
        m_Pages[pageIndex].store(page, std::memory_order_release);
    }
    return page;
}

// The stored objects are not released, only the pages. No reader is waited for, so lookups must
// have ended; a later SetResource makes pages anew.
void GfxResourceIDMap::Clear()
{
    for (std::atomic<void**>& slot : m_Pages)
    {
        void** page = slot.exchange(nullptr, std::memory_order_acq_rel);
        if (page != nullptr)
            ZORVA_FREE(kMemGfxDevice, page);
    }
}
