#pragma once
// Many sub-allocations made as one block: Add records where each part goes, Commit takes one block and
// points every registered pointer at its part. A part may live inside another part (its parent), in which
// case its pointer is addressed by an offset inside the parent's part. Not thread-safe.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class BatchAllocator
{
public:
    static constexpr int kMaxEntries = 64;
    static constexpr int32_t kNoParent = -1;

    // Registers a part of count elements; pointerAddress is the pointer's address (or, with a parent, the
    // offset of the pointer inside the parent's part). Returns the entry index.
    // The part starts at the running size rounded up to the alignment (a power of two). -1 when all
    // kMaxEntries entries are taken.
    int Allocate(void** pointerAddress, int32_t parent, size_t elementSize, size_t count, size_t alignment);
    template <class T> int Allocate(T*& pointer, size_t count)
    {
        return Allocate(reinterpret_cast<void**>(&pointer), kNoParent, sizeof(T), count, alignof(T));
    }
    template <class T> int AllocateField(int parent, size_t offsetInParent, size_t count)
    {
        return Allocate(reinterpret_cast<void**>(offsetInParent), parent, sizeof(T), count, alignof(T));
    }
    void AlignTo64();
    // Returns the block (free it under the same label), or null.
    void* Commit(MemLabelId label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetMaxAlignment() const { return m_MaxAlignment; }
    size_t GetEntryOffset(int entry) const { return m_Entries[entry].offset; }

private:
    struct Entry
    {
        void** pointerAddress;
        int32_t parent;
        size_t offset;
        size_t initialLength;
    };
    size_t m_TotalSize = 0;
    int m_EntryCount = 0;
    size_t m_MaxAlignment = 4;
    Entry m_Entries[kMaxEntries];
};
