#pragma once
// Job-temporary memory: any thread, jobs included, takes and frees it without locks, and must give it back
// within a fixed number of frames. Allocations are carved from the current block by one atomic add of the
// block's packed {used offset, live count} word; a block is reused once all its allocations are freed. The
// mutex is taken only to retire a full block, find or make a new one, or revive an emptied block while no
// block is current. Requests too large for a block, and requests while no block can be had, go to label 2.

#include "Runtime/Allocator/BaseAllocator.h"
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
    int64_t GetFallbackCount() const { return m_FallbackCount.load(std::memory_order_acquire); }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetMaxBlockAllocationSize() const { return m_MaxBlockAllocationSize; }
    // Bits 0..7 block, 8 fallback, 9..31 offset to the raw start, 32..55 tag, 56..59 frame, 60..63 lifetime.
    static uint64_t HeaderInfo(const void* p) { return ((const uint64_t*)p)[-1]; }

private:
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

    bool NewBlockLocked(size_t need);
    void* PlaceAllocation(char* raw, size_t size, size_t alignment, uint64_t source);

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
    Mutex m_Mutex;
    // Written by every allocation and free: kept off the line of the fields above, which are only read.
    alignas(64) std::atomic<uint32_t> m_FrameLiveCounts[kFrameSlots];
};
