#pragma once
// Job-temporary memory: any thread, jobs included, takes and frees it without locks, and must give it back
// within a fixed number of frames. Space is carved from the current block by one atomic add of the block's
// packed {used offset, live count} word; a block is reused once all its allocations are freed. The mutex is
// taken only to retire a full block, find or make a new one, or revive an emptied block while no block is
// current. Requests too large for a block, and requests while no block can be had, go to label 2.
//
// Small requests do not touch the shared word each time: a thread takes a chunk of the block with one add
// that also counts one live "credit" per allocation the chunk could hold, bumps inside it, and frees its own
// chunk's allocations by giving a credit back, all without atomics. Unused credits go back to the block when
// the thread leaves the chunk or exits, so a block counts as live while a thread holds a chunk in it; a free
// from another thread spends the credit on the block itself. Live counts per frame are kept per thread the
// same way and summed at the frame update.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    static constexpr uint32_t kLiveTag = 0xD06F0D;
    static constexpr uint32_t kFreedTag = 0xCDCDCD;
    static constexpr int kFrameSlots = 16;

    ThreadsafeLinearAllocator(const char* name, uint32_t blockSize, int maxBlocks, int lifetimeFrames, bool ageCheck);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetAllocationSize(const void* p) const override;
    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override { return m_Reserved.load(std::memory_order_relaxed); }
    size_t GetPeakUsedBytes() const override { return 0; }
    uint32_t GetAllocationCount() const override { return 0; }
    void FrameUpdate(bool isFinal) override;

    // Label 2 serves what the blocks cannot.
    virtual void* FallbackAllocate(size_t size);
    virtual void FallbackDeallocate(void* p);
    virtual bool FallbackContains(const void* p) const;

    int GetBlockCount() const { return (int)m_BlockCount.load(std::memory_order_acquire); }
    int GetCurrentBlockIndex() const { return (int)m_CurrentBlock.load(std::memory_order_acquire); }
    // Gives back the calling thread's chunks and folds its frame counts into the allocators' own; runs by
    // itself when a thread that used a job-temporary allocator exits.
    static void ReleaseCallingThreadCaches();

    int64_t GetFallbackCount() const { return m_FallbackCount.load(std::memory_order_acquire); }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetMaxBlockAllocationSize() const { return m_MaxBlockAllocationSize; }
    // Bits 0..7 block, 8 fallback, 9..31 offset to the raw start, 32..55 tag, 56..59 frame, 60..63 lifetime.
    static uint64_t HeaderInfo(const void* p) { return ((const uint64_t*)p)[-1]; }

private:
    friend void* AllocateJobTemp(ThreadsafeLinearAllocator*, size_t, size_t, MemLabelId, int, const char*, int);
    friend void FreeJobTemp(ThreadsafeLinearAllocator*, void*);

    // One cache line per block: the packed word of the current block is what every thread hammers.
    struct alignas(64) Block
    {
        std::atomic<char*> memory;
        std::atomic<uint32_t> size;
        std::atomic<uint32_t> wasted;
        // Low 32 bits the used offset, high 32 bits the live allocations.
        std::atomic<uint64_t> usedAndLive;
    };
    static constexpr uint64_t kOneLive = 1ull << 32;
    struct ThreadCache;

    ThreadCache* GetThreadCache();
    // The calling thread's cache when it exists already; null otherwise.
    ThreadCache* FindThreadCache() const;
    // The bump in the calling thread's chunk and the free of an allocation from it: null and false when the
    // request needs more than that (a new chunk, a block, the fallback, a warning, an error).
    void* AllocateFromChunk(size_t size, size_t alignment);
    bool DeallocateToChunk(void* p);
    ThreadCache* CreateThreadCache();
    void ReleaseThreadCache(ThreadCache* cache);
    // Space of `need` bytes and `live` live counts from the current block, moving to a new block when it is
    // full; null when no block can be had.
    char* TakeFromBlocks(size_t need, uint32_t live, int64_t& index);
    char* TakeChunk(ThreadCache* cache, size_t need);
    void RetireChunk(ThreadCache* cache);
    void ReleaseLive(int64_t index, uint32_t count);
    void* FallbackAllocation(size_t size, size_t alignment, size_t need, ThreadCache* cache);
    // Under the mutex: the live counts and unused bytes that threads hold as chunks, per block.
    void CountHeldByThreads(uint32_t* credits, size_t* bytes) const;
    bool NewBlockLocked(size_t need);
    void* PlaceAllocation(char* raw, size_t size, size_t alignment, uint64_t source, ThreadCache* cache);

    Block* m_Blocks;
    std::atomic<int64_t> m_CurrentBlock{-1};
    std::atomic<int64_t> m_BlockCount{0};
    std::atomic<int64_t> m_FallbackCount{0};
    uint32_t m_BlockSize;
    uint32_t m_MaxBlockAllocationSize;
    int m_MaxBlocks;
    int m_Lifetime;
    std::atomic<uint32_t> m_FrameCounter{0};
    bool m_AgeCheck;
    std::atomic<size_t> m_Reserved{0};
    // Chunk size, the credits one holds (an allocation takes at least 16 bytes) and the largest request
    // served from chunks (0: none); the slot of the thread-local cache table, -1 without one.
    uint32_t m_ChunkSize;
    uint32_t m_ChunkCredits;
    uint32_t m_ChunkRequestLimit;
    int m_Slot = -1;
    mutable Mutex m_Mutex;
    // The threads' caches, under the mutex.
    ThreadCache* m_ThreadCaches = nullptr;
    // Frame counts of threads without a cache and of threads that exited.
    alignas(64) std::atomic<int32_t> m_FrameLiveCounts[kFrameSlots];
};