#pragma once
// A ring buffer of variable-size entries freed in order: an entry's space returns once every entry before
// it was freed too. Not thread-safe.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class QueueAllocator
{
public:
    static constexpr uint16_t kEntryTag = 0xABCD;

    QueueAllocator(size_t size, MemLabelId label);
    ~QueueAllocator();
    QueueAllocator(const QueueAllocator&) = delete;
    QueueAllocator& operator=(const QueueAllocator&) = delete;

    void* Allocate(size_t size);
    void Free(void* p);
    bool IsEmpty();

private:
    struct Entry
    {
        uint16_t tag;
        uint8_t freed;
        uint8_t wraps; // the next entry lies at the buffer start
        uint32_t size; // with this header
    };
    void DropFreedEntries();
    Entry* NextOf(Entry* entry) const { return entry->wraps ? (Entry*)m_Buffer : (Entry*)((char*)entry + entry->size); }

    Entry* m_Head = nullptr;
    Entry* m_Tail = nullptr;
    char* m_Buffer;
    size_t m_Size;
    MemLabelId m_Label;
};
