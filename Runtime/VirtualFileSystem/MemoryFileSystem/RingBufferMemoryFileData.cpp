/*
 * Passes bytes from writer to reader in chunks that go from the current chunk to the completed
 * list and, after DiscardUntil, to the free list for the writer to take again. The current chunk
 * and its write offset belong to the writing thread and have no lock. m_CompletedLock guards the
 * completed list, m_Discarded and m_Stored; m_FreeLock guards the free list, the chunk count and
 * the limit. m_Discarded is the stream position where the first completed chunk starts. A reader
 * that never calls DiscardUntil leaves a bounded writer without chunks.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

RingBufferMemoryFileData::RingBufferMemoryFileData(MemLabelId label)
    : MemoryFileData(label), m_ChunksAllocated(0), m_ChunkLimit(kDefaultChunkLimit), m_WriteOffset(0),
      m_CurrentChunk(nullptr), m_Discarded(0), m_Stored(0), m_CompletedChunks(label), m_FreeChunks(label),
      m_Unbounded(true), m_Finished(false), m_ChunkFreed(0, 1), m_DataAvailable(0, 1), m_Blocking(false)
{
    m_CompletedChunks.reserve(kDefaultChunkLimit);
    m_FreeChunks.reserve(kDefaultChunkLimit);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    SetBlocking(false);
    MemLabelId label = GetMemoryLabel();
    // A chunk is in one of three places, current, completed or free, so these three steps release
    // each one once.
    ZORVA_FREE(label, m_CurrentChunk);
    for (size_t i = 0; i < m_CompletedChunks.size(); ++i)
        ZORVA_FREE(label, m_CompletedChunks[i]);
    for (size_t i = 0; i < m_FreeChunks.size(); ++i)
        ZORVA_FREE(label, m_FreeChunks[i]);
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    // The flag is stored before the signals, because a woken waiter checks it again and must find
    // it cleared.
    m_Blocking.store(blocking);
    if (!blocking)
    {
        m_ChunkFreed.Signal();
        m_DataAvailable.Signal();
    }
}

void RingBufferMemoryFileData::SetUnbounded(bool unbounded)
{
    // Turning the bound on frees nothing: chunks beyond the limit stay in circulation, and only
    // new allocations stop.
    m_Unbounded.store(unbounded);
}

void RingBufferMemoryFileData::EnsureMaxChunks(uint32_t count)
{
    Mutex::AutoLock lock(m_FreeLock);
    m_ChunkLimit = std::max(m_ChunkLimit, count);
}

uint8_t* RingBufferMemoryFileData::AcquireChunk()
{
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_FreeLock);
            // Recycled chunks are used up before a new one is allocated, even when unbounded.
            if (m_FreeChunks.size() > 0)
            {
                uint8_t* chunk = m_FreeChunks[m_FreeChunks.size() - 1];
                m_FreeChunks.resize_uninitialized(m_FreeChunks.size() - 1);
                return chunk;
            }
            if (m_Unbounded.load() || m_ChunksAllocated < m_ChunkLimit)
            {
                ++m_ChunksAllocated;
                return static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(GetMemoryLabel(), kChunkSize, 16));
            }
        }
        if (!m_Blocking.load())
            return nullptr;
        // Waits outside m_FreeLock, since DiscardUntil needs that lock to return chunks. Waking
        // hands over no chunk; it only sends the loop back to look again.
        m_ChunkFreed.Wait();
    }
}

void RingBufferMemoryFileData::CompleteChunk(uint8_t* chunk, uint64_t filled)
{
    {
        Mutex::AutoLock lock(m_CompletedLock);
        // The chunk and its byte count change under one lock, so the reader never sees bytes
        // counted without the chunk that holds them.
        m_CompletedChunks.push_back(chunk);
        m_Stored += filled;
    }
    m_DataAvailable.Signal();
}

uint64_t RingBufferMemoryFileData::Write(uint64_t, uint64_t size, const void* source)
{
    if (m_Finished.load() || size == 0)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        if (m_CurrentChunk == nullptr)
        {
            m_CurrentChunk = AcquireChunk();
            // No chunk and no blocking: the caller gets the count stored so far and has to offer
            // the rest again.
            if (m_CurrentChunk == nullptr)
                break;
            m_WriteOffset = 0;
        }
        uint64_t count = std::min<uint64_t>(size - done, kChunkSize - m_WriteOffset);
        std::memcpy(m_CurrentChunk + m_WriteOffset, in + done, (size_t)count);
        m_WriteOffset += count;
        done += count;
        if (m_WriteOffset == kChunkSize)
        {
            // The writer lets go of the chunk before publishing it, because once completed it can
            // be read, recycled and handed out again.
            uint8_t* full = m_CurrentChunk;
            m_CurrentChunk = nullptr;
            m_WriteOffset = 0;
            CompleteChunk(full, kChunkSize);
        }
    }
    return done;
}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    if (size == 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    for (;;)
    {
        // Read before looking for data: once finished is seen, the last chunk is already completed.
        bool finished = m_Finished.load();
        {
            Mutex::AutoLock lock(m_CompletedLock);
            // Those bytes are already recycled, and without this check the subtraction below could
            // wrap around to a huge offset.
            if (position < m_Discarded)
                return done;
            // With 32768 bytes discarded, stream position 70000 is offset 37232, which lies at
            // byte 4464 of the completed chunk with index 1.
            uint64_t offset = position + done - m_Discarded;
            size_t index = (size_t)(offset / kChunkSize);
            uint64_t available = offset < m_Stored ? std::min(size - done, m_Stored - offset) : 0;
            if (index < m_CompletedChunks.size() && available > 0)
            {
                uint64_t inChunk = offset % kChunkSize;
                uint64_t count = std::min<uint64_t>(available, kChunkSize - inChunk);
                std::memcpy(out + done, m_CompletedChunks[index] + inChunk, (size_t)count);
                done += count;
                if (done == size)
                    return done;
                continue;
            }
        }
        // Nothing more to read now; a finished stream will not grow, so a blocking reader does not wait
        // for ever at its end.
        if (!m_Blocking.load() || finished)
            return done;
        m_DataAvailable.Wait();
    }
}

uint64_t RingBufferMemoryFileData::Size()
{
    Mutex::AutoLock lock(m_CompletedLock);
    return m_Discarded + m_Stored;
}

void RingBufferMemoryFileData::DiscardUntil(uint64_t position)
{
    dynamic_array<uint8_t*> recycled(GetMemoryLabel());
    {
        Mutex::AutoLock lock(m_CompletedLock);
        if (position < m_Discarded + kChunkSize)
            return;
        size_t count = 0;
        // Only a chunk completed by FinishWriting can be partly filled, and the m_Stored test
        // keeps it in the list even when position lies past its end. With nothing discarded and
        // three full chunks, position 70000 recycles two of them and m_Discarded becomes 65536.
        while (count < m_CompletedChunks.size() && m_Discarded + kChunkSize <= position && m_Stored >= kChunkSize)
        {
            recycled.push_back(m_CompletedChunks[count]);
            m_Discarded += kChunkSize;
            m_Stored -= kChunkSize;
            ++count;
        }
        size_t remaining = m_CompletedChunks.size() - count;
        if (count > 0 && remaining > 0)
            std::memmove(m_CompletedChunks.data(), m_CompletedChunks.data() + count, remaining * sizeof(uint8_t*));
        m_CompletedChunks.resize_uninitialized(remaining);
    }
    if (recycled.size() == 0)
        return;
    {
        // The chunks travel in the local list so that the two locks are never held together.
        Mutex::AutoLock lock(m_FreeLock);
        for (size_t i = 0; i < recycled.size(); ++i)
            m_FreeChunks.push_back(recycled[i]);
    }
    m_ChunkFreed.Signal();
}

void RingBufferMemoryFileData::FinishWriting()
{
    if (m_CurrentChunk != nullptr)
    {
        uint8_t* partial = m_CurrentChunk;
        uint64_t filled = m_WriteOffset;
        m_CurrentChunk = nullptr;
        m_WriteOffset = 0;
        CompleteChunk(partial, filled);
    }
    // Stored only after the partial chunk is completed. In the other order a reader could see the
    // end of the stream while its last bytes were still missing.
    m_Finished.store(true);
    m_DataAvailable.Signal();
}
