#pragma once
// A streaming pipe between one writer thread and one reader thread, in recycled 32 KiB chunks. Only
// completed chunks are readable: a chunk completes when it is full or when writing finishes. Optionally
// bounded (at most the chunk limit exists) and blocking (readers wait for data and writers for free
// chunks instead of returning short).

#include "Runtime/Threads/LightweightSemaphore.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

#include <atomic>

class RingBufferMemoryFileData : public MemoryFileData
{
public:
    enum
    {
        kChunkSize = 32768,
        kDefaultChunkLimit = 4,
    };

    explicit RingBufferMemoryFileData(MemLabelId label);
    ~RingBufferMemoryFileData() override;

    bool GetDataPointer(void*&) override { return false; }
    void ReleaseDataPointer(void*) override {}
    // Stream position; bytes before the discarded position are gone.
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    // Appends; the position is not looked at.
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t) override {}
    uint64_t Size() override;
    MemoryFileData* Clone() override { return nullptr; }

    // Clearing it wakes every waiter, which re-checks and returns.
    void SetBlocking(bool blocking);
    void SetUnbounded(bool unbounded);
    // The limit becomes the larger of itself and count.
    void EnsureMaxChunks(uint32_t count);
    // Recycles every completed chunk that lies wholly before the position.
    void DiscardUntil(uint64_t position);
    // The partly filled chunk becomes readable; later writes store nothing.
    void FinishWriting();

private:
    uint8_t* AcquireChunk();
    void CompleteChunk(uint8_t* chunk, uint64_t filled);

    uint32_t m_ChunksAllocated;
    uint32_t m_ChunkLimit;
    uint64_t m_WriteOffset;
    uint8_t* m_CurrentChunk;
    uint64_t m_Discarded;
    uint64_t m_Stored;
    dynamic_array<uint8_t*> m_CompletedChunks;
    Mutex m_CompletedLock;
    dynamic_array<uint8_t*> m_FreeChunks;
    Mutex m_FreeLock;
    std::atomic<bool> m_Unbounded;
    std::atomic<bool> m_Finished;
    LightweightSemaphore m_ChunkFreed;
    LightweightSemaphore m_DataAvailable;
    std::atomic<bool> m_Blocking;
};
