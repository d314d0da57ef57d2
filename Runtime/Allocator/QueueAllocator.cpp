/*
 * Entries, each a header and its payload, lie end to end in one buffer and are followed by size or
 * by the wrap flag. Free only marks an entry; the next Allocate or IsEmpty moves the head past
 * marked ones. A new entry goes behind the tail, or to the buffer start when the end is too short.
 */
#include "Runtime/Allocator/QueueAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

QueueAllocator::QueueAllocator(size_t size, MemLabelId label) : m_Size((size + 3) & ~(size_t)3), m_Label(label)
{
    m_Buffer =
        static_cast<char*>(AllocateWithLabel(m_Size, 16, label, 0, "Runtime/Allocator/QueueAllocator", __LINE__));
}

QueueAllocator::~QueueAllocator()
{
    for (Entry* entry = m_Head; entry; entry = entry == m_Tail ? nullptr : NextOf(entry))
        entry->freed = 1;
    DropFreedEntries();
    ZORVA_FREE(m_Label, m_Buffer);
}

void QueueAllocator::DropFreedEntries()
{
    while (m_Head && m_Head->freed)
    {
        // Past the tail lies no entry to follow, so a null head marks the empty queue.
        if (m_Head == m_Tail)
        {
            m_Head = m_Tail = nullptr;
            return;
        }
        m_Head = NextOf(m_Head);
    }
}

bool QueueAllocator::IsEmpty()
{
    DropFreedEntries();
    return m_Head == nullptr;
}

void* QueueAllocator::Allocate(size_t size)
{
    DropFreedEntries();
    const size_t need = (size + sizeof(Entry) + 3) & ~(size_t)3;
    if (!m_Buffer)
        return nullptr;
    char* place = nullptr;
    bool wrapped = false;
    if (!m_Head)
    {
        if (need <= m_Size)
            place = m_Buffer;
    }
    else
    {
        char* tailEnd = (char*)m_Tail + m_Tail->size;
        if ((char*)m_Tail >= (char*)m_Head)
        {
            // In a 100-byte buffer with the head at 40 and the tail ending at 80, an entry of 24
            // misses the 20 left and goes to the start.
            if (need <= (size_t)(m_Buffer + m_Size - tailEnd))
                place = tailEnd;
            else if (need <= (size_t)((char*)m_Head - m_Buffer))
            {
                place = m_Buffer;
                wrapped = true;
            }
        }
        else if (need <= (size_t)((char*)m_Head - tailEnd))
        {
            place = tailEnd;
        }
    }
    if (!place)
        return nullptr;
    Entry* entry = (Entry*)place;
    *entry = Entry{kEntryTag, 0, 0, (uint32_t)need};
    // Set on the old tail before m_Tail moves on, because NextOf reads it to skip the unused end.
    if (m_Tail && wrapped)
        m_Tail->wraps = 1;
    m_Tail = entry;
    if (!m_Head)
        m_Head = entry;
    return entry + 1;
}

void QueueAllocator::Free(void* p)
{
    if (p)
        ((Entry*)p - 1)->freed = 1;
}
