/*
 * Packs many parts into one block in two passes. Allocate only does arithmetic: it rounds the
 * running size up, records an entry and raises the largest alignment seen, while no memory exists
 * yet. Commit then requests the final size at that alignment and writes the address of each part
 * into its pointer. Registration therefore has to be finished, and the registered pointers still
 * in place, when Commit runs.
 */
#include "Runtime/Allocator/BatchAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

int BatchAllocator::Allocate(void** pointerAddress, int32_t parent, size_t elementSize, size_t count, size_t alignment)
{
    if (m_EntryCount == kMaxEntries)
        return -1;
    // With 10 bytes used and alignment 8, (10 + 7) & ~7 gives offset 16. The mask only works for a
    // power of two.
    size_t offset = (m_TotalSize + alignment - 1) & ~(alignment - 1);
    m_TotalSize = offset + elementSize * count;
    if (alignment > m_MaxAlignment)
        m_MaxAlignment = alignment;
    m_Entries[m_EntryCount] = Entry{pointerAddress, parent, offset, 0};
    return m_EntryCount++;
}

void BatchAllocator::AlignTo64()
{
    // Raising the block's own alignment as well matters: an offset that is a multiple of 64 gives
    // a 64-byte boundary only if the block starts on one.
    m_TotalSize = (m_TotalSize + 63) & ~(size_t)63;
    if (m_MaxAlignment < 64)
        m_MaxAlignment = 64;
}

void* BatchAllocator::Commit(MemLabelId label)
{
    char* block = static_cast<char*>(
        AllocateWithLabel(m_TotalSize, m_MaxAlignment, label, 0, "Runtime/Allocator/BatchAllocator", __LINE__));
    if (!block)
        return nullptr;
    for (int i = 0; i < m_EntryCount; ++i)
    {
        const Entry& entry = m_Entries[i];
        // For a part with a parent, pointerAddress is a plain byte offset, so the pointer's place
        // is computed from the parent's recorded offset inside the new block. The parent's own
        // pointer is not read.
        void** target = entry.parent == kNoParent
                            ? entry.pointerAddress
                            : (void**)(block + m_Entries[entry.parent].offset + (size_t)entry.pointerAddress);
        if (entry.initialLength > 0)
            memcpy(block + entry.offset, *target, entry.initialLength);
        *target = block + entry.offset;
    }
    return block;
}
