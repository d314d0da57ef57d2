#pragma once
// The general heap allocator behind most labels. Each block carries an 8-byte header before it:
// (size * 2) + padding flag, and when padded, the 32-bit word before the header holds (padding * 2) + 1.
// Live blocks are registered in an address tree so that ownership is four table reads and a bit test.
//
// No lock is shared by the whole allocator. The tree is split into stripes by address, each changed under
// its own spin lock and read without one. The allocators of the memory manager's set-up also keep, per
// thread, small blocks that were freed on that thread for its next requests of their size: such a block
// stays in the tree, marked free in its header, so that a free and the next allocation of its size take no
// lock and no atomic read-modify-write. The statistics of those blocks are kept per thread and summed when
// read; the peak is raised from the shared sum and the raising thread's own part.

#include "Runtime/Allocator/AllocationAddressTree.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>

template <class LLAlloc> class ZorvaDefaultAllocator : public BaseAllocator
{
public:
    // Bytes that every block costs beyond its size: the header and the worst padding of a 16-byte alignment.
    static constexpr size_t kBlockOverhead = 23;
    static constexpr int kStripeCount = 8;
    // Blocks up to this size are kept per thread, 16 sizes apart, this many of each size.
    static constexpr size_t kCachedMaxSize = 256;
    static constexpr int kCacheClassCount = (int)(kCachedMaxSize / 16);
    static constexpr int kCacheDepth = 16;

    // threadCaches: keep freed small blocks per thread (only for allocators that live as long as the process
    // or are destroyed while no other thread uses them).
    explicit ZorvaDefaultAllocator(const char* name, bool threadCaches = false);
    ~ZorvaDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetAllocationSize(const void* p) const override;

    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakUsedBytes() const override;
    size_t GetOverheadBytes() const override;
    uint32_t GetAllocationCount() const override;

    // For the allocation entry points (HeapAllocatorFastPath.h): a block this thread kept for the size
    // class, taken as Allocate takes it, or null.
    void* TakeKeptBlock(size_t size) { return m_CacheSlot >= 0 ? TakeCachedBlock(size) : nullptr; }
    bool KeepsThreadCaches() const { return m_CacheSlot >= 0; }

    struct ThreadCache;
    // Gives the thread's kept blocks back; run when a thread ends.
    static void ReleaseThreadCache(ThreadCache* cache);

protected:
    // Adds a placed block to the address tree and the statistics; false when the tree cannot take it.
    virtual bool RegisterBlock(void* p);

private:
    struct alignas(64) Stripe
    {
        std::atomic<uint32_t> lock{0};
        uint32_t blockCount = 0;
        // Tree tables, counted as overhead, including those of refused registrations.
        size_t tableBytes = 0;
        AllocationAddressTree tree;

        void Lock();
        void Unlock() { lock.store(0, std::memory_order_release); }
    };
    class StripeLock
    {
    public:
        explicit StripeLock(Stripe& stripe) : m_Stripe(stripe) { m_Stripe.Lock(); }
        ~StripeLock() { m_Stripe.Unlock(); }
        StripeLock(const StripeLock&) = delete;
        StripeLock& operator=(const StripeLock&) = delete;

    private:
        Stripe& m_Stripe;
    };
    struct Totals
    {
        int64_t used = 0;
        int64_t count = 0;
        int64_t kept = 0;
    };

    static uint64_t& HeaderOf(const void* p) { return *(uint64_t*)((char*)p - 8); }
    static size_t PaddingOf(const void* p);
    static size_t PaddingFor(const char* raw, size_t alignment);
    static size_t RawSizeFor(size_t size, size_t alignment);
    static char* PlaceBlock(char* raw, size_t size, size_t alignment);
    Stripe& StripeOf(const void* p) const;
    void* RehomeMovedBlock(char* raw, char* block, size_t size, size_t alignment);
    void RaisePeak(int64_t used);
    // Takes the block out of the tree and the statistics; false when it was not registered.
    bool UnregisterBlock(void* p);
    bool IsRegistered(const void* p) const;
    ThreadCache* CreateThreadCache();
    void* TakeCachedBlock(size_t size);
    bool KeepFreedBlock(void* p, uint64_t header);
    void DropCachedBlock(ThreadCache& cache, int sizeClass);
    Totals SumTotals() const;

    mutable Stripe m_Stripes[kStripeCount];
    std::atomic<int64_t> m_Used{0};
    std::atomic<int64_t> m_Peak{0};
    // The thread-local slot of this allocator's caches, or -1 when it keeps none.
    int m_CacheSlot = -1;
    mutable Mutex m_CacheMutex;
    ThreadCache* m_Caches = nullptr;
};

extern template class ZorvaDefaultAllocator<LowLevelAllocator>;
