/*
 * Reserves table slots with an atomic counter, so threads taking pages at once get different ones.
 * A block bumps an offset through its current page and fetches a new page when a part does not
 * fit. Parts have no free of their own; their memory goes when the page allocator releases its
 * pages.
 */
#include "Runtime/Allocator/PageAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

void* PageAllocator::AllocatePage(size_t size)
{
    uint32_t slot = m_PageCount.fetch_add(1);
    if (slot < kMaxPages)
    {
        void* page = AllocateWithLabel(size, 64, m_Label, 0, "Runtime/Allocator/PageAllocator", __LINE__);
        m_Pages[slot] = page;
        return page;
    }
    core::string limit = FormatBytes((int64_t)kMaxPages * 32 * 1024);
    DebugStringToFilePrintf("Runtime/Allocator/PageAllocator", __LINE__, kLogModeError | kLogModeFatal,
                            "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, limit.c_str());
    return nullptr;
}

void PageAllocator::ReleaseAll()
{
    // Refused requests raise the counter too: after 8193 calls it reads 8193, but only 8192 slots
    // exist.
    uint32_t count = std::min(m_PageCount.load(), kMaxPages);
    for (uint32_t i = 0; i < count; ++i)
        ZORVA_FREE(m_Label, m_Pages[i]);
    m_PageCount.store(0);
}

uint32_t PageAllocator::GetPageCount() const
{
    return std::min(m_PageCount.load(), kMaxPages);
}

void PageAllocatorBlock::NewPage(uint32_t size)
{
    m_Used = 0;
    m_Page = m_Allocator != nullptr ? static_cast<char*>(m_Allocator->AllocatePage(size)) : nullptr;
    m_PageSize = m_Page ? size : 0;
}

void* PageAllocatorBlock::Allocate(uint32_t size)
{
    // Rounding a size this close to 4 GB up would wrap to a tiny part.
    if (size > UINT32_MAX - 7)
        return nullptr;
    size = (size + 7) & ~7u;
    // The rest of the old page is abandoned; a 40000-byte part gets a page of exactly that size.
    if (!m_Page || m_Used + size > m_PageSize)
        NewPage(std::max(size, kFirstPageSize));
    if (!m_Page)
        return nullptr;
    void* p = m_Page + m_Used;
    m_Used += size;
    return p;
}
