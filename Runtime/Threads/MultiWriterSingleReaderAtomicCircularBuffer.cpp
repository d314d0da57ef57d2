#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"

#include <cstring>

MultiWriterSingleReaderAtomicCircularBuffer::MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size) : m_Size(size)
{
    m_Start = static_cast<char*>(ZORVA_MALLOC_ALIGNED(kMemThread, size, 16));
    m_End = m_Start + size;
}

MultiWriterSingleReaderAtomicCircularBuffer::~MultiWriterSingleReaderAtomicCircularBuffer()
{
    ZORVA_FREE(kMemThread, m_Start);
}

uint32_t* MultiWriterSingleReaderAtomicCircularBuffer::ReserveSpaceForData(uint32_t length)
{
    const uint32_t mask = m_Size - 1;
    for (;;)
    {
        uint32_t off = m_ReservedOffset.load();
        uint32_t r = m_ReadOffset.load(std::memory_order_acquire);
        if (r - off == 1 || (r == 0 && off == mask))
            return nullptr;
        uint32_t next = off + MessageBytes(length);
        if ((off < r && next >= r) || (off >= r && (next & mask) >= r && next != (next & mask)))
            return nullptr;
        if (m_ReservedOffset.compare_exchange_weak(off, next & mask))
        {
            uint32_t* message = reinterpret_cast<uint32_t*>(m_Start + off);
            *message = length;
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
    const uint32_t at = (uint32_t)((char*)message - m_Start);
    const uint32_t next = (at + MessageBytes(*message)) & (m_Size - 1);
    // Messages become visible in reservation order: the committed offset reaches this message only once every
    // earlier one is published, and nobody but this writer moves it on from there. The earlier writer is
    // usually a few instructions from its own commit, so a short spin beats giving the processor away; a
    // writer that lost its processor meanwhile gets it back through the yield.
    // Acquire: the earlier writers' data is published together with this one's.
    for (uint32_t tries = 0; m_CommittedOffset.load(std::memory_order_acquire) != at; ++tries)
    {
        if (tries < kCommitSpins)
            Thread::YieldProcessor();
        else
            Thread::YieldThread();
    }
    m_CommittedOffset.store(next, std::memory_order_release);
}

uint32_t MultiWriterSingleReaderAtomicCircularBuffer::GetNextMessageSize() const
{
    uint32_t r = m_ReadOffset.load(std::memory_order_relaxed);
    if (m_CommittedOffset.load(std::memory_order_acquire) == r)
        return 0;
    return *reinterpret_cast<const uint32_t*>(m_Start + r);
}

bool MultiWriterSingleReaderAtomicCircularBuffer::ReadNextMessage(void* destination)
{
    uint32_t r = m_ReadOffset.load(std::memory_order_relaxed);
    if (m_CommittedOffset.load(std::memory_order_acquire) == r)
        return false;
    uint32_t length = *reinterpret_cast<const uint32_t*>(m_Start + r);
    uint32_t rounded = (length + 3) & ~3u;
    uint32_t from = (r + 4) & (m_Size - 1);
    if (m_Size - from >= rounded) [[likely]]
        memcpy(destination, m_Start + from, rounded);
    else
    {
        const uint32_t first = m_Size - from;
        memcpy(destination, m_Start + from, first);
        memcpy((char*)destination + first, m_Start, rounded - first);
    }
    m_ReadOffset.store((r + MessageBytes(length)) & (m_Size - 1), std::memory_order_release);
    return true;
}
