#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

namespace
{
// The length word is shared between a writer (who publishes it) and the reader (who polls it).
inline uint32_t LoadWord(const uint32_t* word)
{
    return std::atomic_ref<const uint32_t>(*word).load(std::memory_order_acquire);
}
inline void StoreWord(uint32_t* word, uint32_t value, std::memory_order order)
{
    std::atomic_ref<uint32_t>(*word).store(value, order);
}
} // namespace

MultiWriterSingleReaderAtomicCircularBuffer::MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size) : m_Size(size)
{
    m_Start = static_cast<char*>(ZORVA_MALLOC_ALIGNED(kMemThread, size, 16));
    m_End = m_Start + size;
    // Zero everywhere: a length word not yet written reads as unpublished.
    memset(m_Start, 0, size);
}

MultiWriterSingleReaderAtomicCircularBuffer::~MultiWriterSingleReaderAtomicCircularBuffer()
{
    ZORVA_FREE(kMemThread, m_Start);
}

uint32_t* MultiWriterSingleReaderAtomicCircularBuffer::ReserveSpaceForData(uint32_t length)
{
    // Offsets count bytes from the start and are masked only to address the ring: a reservation that read the
    // offsets, then waited while the others went a whole lap round, must fail its exchange rather than succeed
    // on the same masked offset and claim space by a read offset a lap old.
    uint32_t off = m_ReservedOffset.load(std::memory_order_relaxed);
    for (;;)
    {
        // Acquire: the reader cleared the bytes it gave back before it moved the read offset past them.
        const uint32_t r = m_ReadOffset.load(std::memory_order_acquire);
        const uint32_t next = off + MessageBytes(length);
        // At least one word stays free, so a full ring never looks empty to the reader.
        if (next - r >= m_Size)
        {
            // Full, unless the reservation read above is one others have since moved past.
            const uint32_t now = m_ReservedOffset.load(std::memory_order_relaxed);
            if (now == off)
                return nullptr;
            off = now;
            continue;
        }
        if (m_ReservedOffset.compare_exchange_weak(off, next, std::memory_order_relaxed))
        {
            uint32_t* message = reinterpret_cast<uint32_t*>(m_Start + (off & (m_Size - 1)));
            // Unpublished: the reader stops here until the commit sets the mark.
            StoreWord(message, length, std::memory_order_relaxed);
            return message;
        }
    }
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyIn(uint32_t offset, const void* data, uint32_t length)
{
    offset &= m_Size - 1;
    if (m_Size - offset >= length) [[likely]]
    {
        memcpy(m_Start + offset, data, length);
        return;
    }
    const uint32_t first = m_Size - offset;
    memcpy(m_Start + offset, data, first);
    memcpy(m_Start, (const char*)data + first, length - first);
}

void MultiWriterSingleReaderAtomicCircularBuffer::WriteData(uint32_t* message, const void* data, uint32_t offset,
                                                            uint32_t length)
{
    CopyIn((uint32_t)((char*)message - m_Start) + 4 + offset, data, length);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CommitWrite(uint32_t* message, const void* data, uint32_t offset,
                                                              uint32_t length)
{
    if (data && length > 0)
        WriteData(message, data, offset, length);
    // Each message publishes itself, whatever the writers before it are doing: the reader takes messages in
    // reservation order and stops at the first one not yet published, so a slow writer holds back only the
    // reader, never another writer. Release: the data is visible with the mark.
    StoreWord(message, *message | kPublished, std::memory_order_release);
}

uint32_t MultiWriterSingleReaderAtomicCircularBuffer::GetNextMessageSize() const
{
    const uint32_t word = LoadWord(reinterpret_cast<const uint32_t*>(m_Start + (m_ReaderOffset & (m_Size - 1))));
    return (word & kPublished) != 0 ? word & ~kPublished : 0;
}

bool MultiWriterSingleReaderAtomicCircularBuffer::ReadNextMessage(void* destination)
{
    const uint32_t r = m_ReaderOffset;
    uint32_t* word = reinterpret_cast<uint32_t*>(m_Start + (r & (m_Size - 1)));
    const uint32_t published = LoadWord(word);
    if ((published & kPublished) == 0)
        return false;
    const uint32_t length = published & ~kPublished;
    const uint32_t rounded = (length + 3) & ~3u;
    const uint32_t from = (r + 4) & (m_Size - 1);
    // The message's bytes are copied out and cleared, so that a later lap finds no stale mark in them.
    if (m_Size - from >= rounded) [[likely]]
    {
        memcpy(destination, m_Start + from, rounded);
        memset(m_Start + from, 0, rounded);
    }
    else
    {
        const uint32_t first = m_Size - from;
        memcpy(destination, m_Start + from, first);
        memcpy((char*)destination + first, m_Start, rounded - first);
        memset(m_Start + from, 0, first);
        memset(m_Start, 0, rounded - first);
    }
    StoreWord(word, 0, std::memory_order_relaxed);
    const uint32_t next = r + MessageBytes(length);
    m_ReaderOffset = next;
    // The writers read the shared offset at every reservation: it moves on only when the reader has given
    // back a quarter of the ring or reaches a message not yet published, where it may stop.
    // Release: the writers that reserve the bytes given back see them cleared.
    const uint32_t shared = m_ReadOffset.load(std::memory_order_relaxed);
    if (next - shared >= m_Size / 4 ||
        (LoadWord(reinterpret_cast<const uint32_t*>(m_Start + (next & (m_Size - 1)))) & kPublished) == 0)
        m_ReadOffset.store(next, std::memory_order_release);
    return true;
}
