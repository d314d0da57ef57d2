#include "Runtime/Utilities/VersionedIndexAllocator.h"

VersionedIndexAllocator::VersionedIndexAllocator(MemLabelId label) : m_Entries(label), m_FreeHead(1)
{
    m_Entries.push_back(kIndexMask);
}

uint32_t VersionedIndexAllocator::Allocate()
{
    const uint32_t index = m_FreeHead;
    if (index == m_Entries.size())
    {
        // The all-ones index marks the end of the free list; it can never be handed out.
        if (index >= kIndexMask)
            return 0;
        m_Entries.push_back(index + 1);
    }
    const uint32_t entry = m_Entries[index];
    m_FreeHead = entry & kIndexMask;
    const uint32_t version = ((entry >> kVersionShift) + 1) & 0xFFu;
    const uint32_t handle = (version << kVersionShift) | index;
    m_Entries[index] = handle;
    return handle;
}

void VersionedIndexAllocator::Free(uint32_t index)
{
    index &= kIndexMask;
    m_Entries[index] = (m_Entries[index] & ~kIndexMask) | m_FreeHead;
    m_FreeHead = index;
}

void VersionedIndexAllocator::Clear()
{
    m_Entries.clear_dealloc();
    m_FreeHead = 0xFFFFFFFFu;
}

bool VersionedIndexAllocator::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index != 0 && index < m_Entries.size() && m_Entries[index] == handle;
}
