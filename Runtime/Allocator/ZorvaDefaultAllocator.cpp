#include "Runtime/Allocator/ZorvaDefaultAllocator.h"

#include "Runtime/Allocator/HeapAllocatorFastPath.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <pthread.h>
#include <sched.h>

namespace
{
const char* const kDefaultAllocatorSourceFile = "Runtime/Allocator/ZorvaDefaultAllocator";

// The header of a block kept in a thread's cache: a size no block can have, padding flag set.
constexpr uint64_t kKeptHeader = ~(uint64_t)0;

// Allocators with thread caches take one of these slots in every thread, and give it back when destroyed. A
// thread may still hold the cache of a slot's former allocator: caches are checked for their owner.
constexpr int kCacheSlotCount = 4;
std::atomic<uint32_t> s_TakenCacheSlots{0};

int TakeCacheSlot()
{
    uint32_t taken = s_TakenCacheSlots.load(std::memory_order_relaxed);
    for (;;)
    {
        const int slot = __builtin_ctz(~taken);
        if (slot >= kCacheSlotCount)
            return -1;
        if (s_TakenCacheSlots.compare_exchange_weak(taken, taken | (1u << slot)))
            return slot;
    }
}

// Each cache begins with the function that gives it back when its thread ends.
typedef void (*ReleaseCacheFunction)(void* cache);
thread_local void* t_Caches[kCacheSlotCount];

void ReleaseThreadCaches(void*)
{
    for (void*& cache : t_Caches)
        if (void* ending = cache)
        {
            cache = nullptr;
            (*(ReleaseCacheFunction*)ending)(ending);
        }
}

// A thread that took a cache gets a value under this key, so that its end releases the caches.
pthread_key_t ThreadEndKey()
{
    static pthread_key_t key = [] {
        pthread_key_t created;
        pthread_key_create(&created, ReleaseThreadCaches);
        return created;
    }();
    return key;
}

inline uint64_t LoadHeader(const void* p)
{
    return std::atomic_ref<uint64_t>(*(uint64_t*)((char*)p - 8)).load(std::memory_order_relaxed);
}
inline void StoreHeader(void* p, uint64_t value)
{
    std::atomic_ref<uint64_t>(*(uint64_t*)((char*)p - 8)).store(value, std::memory_order_relaxed);
}
inline int CacheClassOf(size_t size)
{
    return size == 0 ? 0 : (int)((size - 1) >> 4);
}
// Counters of a cache are written by its thread alone and read by anyone summing the statistics.
inline void AddTo(std::atomic<int64_t>& counter, int64_t delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
inline uint8_t ReadDepth(const uint8_t& depth)
{
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(depth)).load(std::memory_order_relaxed);
}
inline void WriteDepth(uint8_t& depth, uint8_t value)
{
    std::atomic_ref<uint8_t>(depth).store(value, std::memory_order_relaxed);
}
} // namespace

template <class LLAlloc> struct ZorvaDefaultAllocator<LLAlloc>::ThreadCache
{
    ReleaseCacheFunction release;
    ZorvaDefaultAllocator* owner;
    ThreadCache* next;
    ThreadCache* previous;
    // Used bytes that this thread's cache moved: written by the thread alone, read by anyone summing.
    std::atomic<int64_t> used{0};
    // How far the sum may rise before the peak, as this thread last saw both: its own requests spend it,
    // so that only a request that may set a new peak reads the shared counters.
    int64_t headroom = 0;
    // Kept blocks of each size class; they are still counted as registered blocks by their stripes.
    uint8_t depth[kCacheClassCount] = {};
    void* blocks[kCacheClassCount][kCacheDepth];
};

template <class LLAlloc>
ZorvaDefaultAllocator<LLAlloc>::ZorvaDefaultAllocator(const char* name, bool threadCaches) : BaseAllocator(name, true)
{
    if (threadCaches)
        m_CacheSlot = TakeCacheSlot();
}

template <class LLAlloc> ZorvaDefaultAllocator<LLAlloc>::~ZorvaDefaultAllocator()
{
    // No thread uses the allocator any more: every cache gives its blocks back and is left to its thread.
    Mutex::AutoLock lock(m_CacheMutex);
    for (ThreadCache* cache = m_Caches; cache; cache = cache->next)
    {
        for (int c = 0; c < kCacheClassCount; ++c)
            while (cache->depth[c] > 0)
                LLAlloc::Free((char*)cache->blocks[c][--cache->depth[c]] - 16);
        cache->owner = nullptr;
    }
    if (m_CacheSlot >= 0)
        s_TakenCacheSlots.fetch_and(~(1u << m_CacheSlot));
}

template <class LLAlloc> void ZorvaDefaultAllocator<LLAlloc>::Stripe::Lock()
{
    // Held for a tree walk only; a waiter that spins long yields its core.
    for (int spins = 0; lock.exchange(1, std::memory_order_acquire) != 0;)
        while (lock.load(std::memory_order_relaxed) != 0)
        {
            if (++spins < 64)
                __builtin_ia32_pause();
            else
                sched_yield();
        }
}

template <class LLAlloc>
typename ZorvaDefaultAllocator<LLAlloc>::Stripe& ZorvaDefaultAllocator<LLAlloc>::StripeOf(const void* p) const
{
    // 64 MB spans: the C library gives each thread arena a heap of that size, so threads take different stripes.
    const uint64_t span = (uint64_t)(uintptr_t)p >> 26;
    return m_Stripes[(span * 0x9E3779B97F4A7C15ull) >> 61];
}

template <class LLAlloc> void ZorvaDefaultAllocator<LLAlloc>::RaisePeak(int64_t used)
{
    int64_t peak = m_Peak.load(std::memory_order_relaxed);
    while (used > peak && !m_Peak.compare_exchange_weak(peak, used, std::memory_order_relaxed))
    {
    }
}

template <class LLAlloc>
typename ZorvaDefaultAllocator<LLAlloc>::Totals ZorvaDefaultAllocator<LLAlloc>::SumTotals() const
{
    Totals totals;
    for (Stripe& stripe : m_Stripes)
    {
        StripeLock lock(stripe);
        totals.count += stripe.blockCount;
        totals.kept += (int64_t)(stripe.tableBytes + stripe.tree.GetKeptBytes());
    }
    // An ending thread moves its counts to the shared ones under this mutex.
    Mutex::AutoLock lock(m_CacheMutex);
    totals.used = m_Used.load(std::memory_order_relaxed);
    for (const ThreadCache* cache = m_Caches; cache; cache = cache->next)
    {
        totals.used += cache->used.load(std::memory_order_relaxed);
        for (int c = 0; c < kCacheClassCount; ++c)
        {
            const int64_t depth = ReadDepth(cache->depth[c]);
            totals.count -= depth;
            totals.kept += depth * (c + 1) * 16;
        }
    }
    return totals;
}

template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::GetUsedBytes() const
{
    return (size_t)SumTotals().used;
}

template <class LLAlloc> uint32_t ZorvaDefaultAllocator<LLAlloc>::GetAllocationCount() const
{
    return (uint32_t)SumTotals().count;
}

template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::GetOverheadBytes() const
{
    size_t bytes = 0;
    for (Stripe& stripe : m_Stripes)
    {
        StripeLock lock(stripe);
        bytes += stripe.tableBytes;
    }
    return bytes + GetAllocationCount() * kBlockOverhead;
}

// Memory held for blocks: their sizes and overhead, and what is kept for reuse (tables and cached blocks).
template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::GetReservedBytes() const
{
    const Totals totals = SumTotals();
    return (size_t)(totals.used + totals.count * (int64_t)kBlockOverhead + totals.kept);
}

template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::GetPeakUsedBytes() const
{
    return std::max((size_t)m_Peak.load(std::memory_order_relaxed), GetUsedBytes());
}

template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::PaddingOf(const void* p)
{
    if ((HeaderOf(p) & 1) == 0)
        return 0;
    uint32_t word = *(const uint32_t*)((const char*)p - 12);
    return word >> 1;
}

template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::PaddingFor(const char* raw, size_t alignment)
{
    // The smallest padding that makes raw + padding + 8 a multiple of the alignment.
    return (alignment - 1) & (0 - ((uintptr_t)raw + 8));
}

// Small blocks are taken a whole 16-byte size class large, so that a kept block serves its whole class.
template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::RawSizeFor(size_t size, size_t alignment)
{
    if (size <= kCachedMaxSize)
        size = (size + 15) & ~(size_t)15;
    return size + alignment + 7;
}

template <class LLAlloc> char* ZorvaDefaultAllocator<LLAlloc>::PlaceBlock(char* raw, size_t size, size_t alignment)
{
    size_t padding = PaddingFor(raw, alignment);
    char* block = raw + padding + 8;
    HeaderOf(block) = ((uint64_t)size << 1) | (padding > 0 ? 1 : 0);
    if (padding > 0)
        *(uint32_t*)(block - 12) = (uint32_t)((padding << 1) | 1);
    if (padding > 4)
        memset(raw, 0xAB, padding - 4);
    return block;
}

template <class LLAlloc> bool ZorvaDefaultAllocator<LLAlloc>::RegisterBlock(void* p)
{
    Stripe& stripe = StripeOf(p);
    {
        StripeLock lock(stripe);
        size_t treeOverhead;
        const bool registered = stripe.tree.Register(p, treeOverhead);
        stripe.tableBytes += treeOverhead;
        if (!registered)
        {
            DebugStringToFile("Using memoryadresses from more than 16GB of memory", kDefaultAllocatorSourceFile,
                              __LINE__, kLogModeError);
            return false;
        }
        stripe.blockCount++;
    }
    const int64_t size = (int64_t)(HeaderOf(p) >> 1);
    int64_t used = m_Used.fetch_add(size, std::memory_order_relaxed) + size;
    // The thread's own cache part belongs to the sum it raises the peak with.
    ThreadCache* cache = m_CacheSlot >= 0 ? (ThreadCache*)t_Caches[m_CacheSlot] : nullptr;
    if (cache && cache->owner != this)
        cache = nullptr;
    if (cache)
        used += cache->used.load(std::memory_order_relaxed);
    RaisePeak(used);
    if (cache)
        cache->headroom = m_Peak.load(std::memory_order_relaxed) - used;
    return true;
}

template <class LLAlloc> bool ZorvaDefaultAllocator<LLAlloc>::UnregisterBlock(void* p)
{
    Stripe& stripe = StripeOf(p);
    {
        StripeLock lock(stripe);
        size_t treeOverhead;
        if (!stripe.tree.Unregister(p, treeOverhead))
            return false;
        stripe.tableBytes -= treeOverhead;
        stripe.blockCount--;
    }
    // Only a registered block's header may be read.
    m_Used.fetch_sub((int64_t)(HeaderOf(p) >> 1), std::memory_order_relaxed);
    return true;
}

template <class LLAlloc> bool ZorvaDefaultAllocator<LLAlloc>::IsRegistered(const void* p) const
{
    Stripe& stripe = StripeOf(p);
    const int answer = stripe.tree.TryContains(p);
    if (answer >= 0)
        return answer != 0;
    StripeLock lock(stripe);
    return stripe.tree.Contains(p);
}

template <class LLAlloc>
typename ZorvaDefaultAllocator<LLAlloc>::ThreadCache* ZorvaDefaultAllocator<LLAlloc>::CreateThreadCache()
{
    void*& slot = t_Caches[m_CacheSlot];
    // The cache of a destroyed allocator that had the slot before: its blocks went with it.
    if (ThreadCache* former = (ThreadCache*)slot)
    {
        slot = nullptr;
        ReleaseThreadCache(former);
    }
    void* memory = calloc(1, sizeof(ThreadCache));
    if (!memory)
        return nullptr;
    ThreadCache* cache = new (memory) ThreadCache();
    cache->release = [](void* ending) { ReleaseThreadCache((ThreadCache*)ending); };
    cache->owner = this;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        cache->next = m_Caches;
        if (m_Caches)
            m_Caches->previous = cache;
        m_Caches = cache;
    }
    pthread_setspecific(ThreadEndKey(), (void*)1);
    slot = cache;
    return cache;
}

template <class LLAlloc> void* ZorvaDefaultAllocator<LLAlloc>::TakeCachedBlock(size_t size)
{
    ThreadCache* cache = (ThreadCache*)t_Caches[m_CacheSlot];
    const int c = CacheClassOf(size);
    if (!cache || cache->depth[c] == 0 || cache->owner != this)
        return nullptr;
    const uint8_t depth = cache->depth[c] - 1;
    void* p = cache->blocks[c][depth];
    WriteDepth(cache->depth[c], depth);
    StoreHeader(p, ((uint64_t)size << 1) | 1);
    AddTo(cache->used, (int64_t)size);
    cache->headroom -= (int64_t)size;
    if (cache->headroom < 0)
    {
        const int64_t used = m_Used.load(std::memory_order_relaxed) + cache->used.load(std::memory_order_relaxed);
        RaisePeak(used);
        cache->headroom = m_Peak.load(std::memory_order_relaxed) - used;
    }
    return p;
}

// A registered block freed on this thread is kept for the thread's next request of its size class when it
// was placed right after a 16-byte aligned heap block (padding 8), as every 16-byte aligned small block is.
template <class LLAlloc> bool ZorvaDefaultAllocator<LLAlloc>::KeepFreedBlock(void* p, uint64_t header)
{
    const size_t size = (size_t)(header >> 1);
    if (size > kCachedMaxSize || (header & 1) == 0 || *(const uint32_t*)((const char*)p - 12) != ((8 << 1) | 1))
        return false;
    ThreadCache* cache = (ThreadCache*)t_Caches[m_CacheSlot];
    if (__builtin_expect(!cache || cache->owner != this, 0))
        cache = CreateThreadCache();
    const int c = CacheClassOf(size);
    if (!cache || cache->depth[c] == kCacheDepth)
        return false;
    StoreHeader(p, kKeptHeader);
    cache->blocks[c][cache->depth[c]] = p;
    WriteDepth(cache->depth[c], cache->depth[c] + 1);
    AddTo(cache->used, -(int64_t)size);
    cache->headroom += (int64_t)size;
    return true;
}

// The last kept block of the class leaves the cache and the tree for good.
template <class LLAlloc> void ZorvaDefaultAllocator<LLAlloc>::DropCachedBlock(ThreadCache& cache, int c)
{
    void* p = cache.blocks[c][cache.depth[c] - 1];
    Stripe& stripe = StripeOf(p);
    {
        StripeLock lock(stripe);
        size_t treeOverhead;
        if (stripe.tree.Unregister(p, treeOverhead))
        {
            stripe.tableBytes -= treeOverhead;
            stripe.blockCount--;
        }
        WriteDepth(cache.depth[c], cache.depth[c] - 1);
    }
    LLAlloc::Free((char*)p - 16);
}

template <class LLAlloc> void ZorvaDefaultAllocator<LLAlloc>::ReleaseThreadCache(ThreadCache* cache)
{
    if (ZorvaDefaultAllocator* owner = cache->owner)
    {
        for (int c = 0; c < kCacheClassCount; ++c)
            while (cache->depth[c] > 0)
                owner->DropCachedBlock(*cache, c);
        Mutex::AutoLock lock(owner->m_CacheMutex);
        owner->m_Used.fetch_add(cache->used.load(std::memory_order_relaxed), std::memory_order_relaxed);
        if (cache->previous)
            cache->previous->next = cache->next;
        else
            owner->m_Caches = cache->next;
        if (cache->next)
            cache->next->previous = cache->previous;
    }
    cache->~ThreadCache();
    free(cache);
}

template <class LLAlloc> void* ZorvaDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    if (m_CacheSlot >= 0 && size <= kCachedMaxSize && alignment <= 16)
        if (void* p = TakeCachedBlock(size))
            return p;
    char* raw = (char*)LLAlloc::Malloc(RawSizeFor(size, alignment));
    if (!raw)
        return nullptr;
    char* block = PlaceBlock(raw, size, alignment);
    if (!RegisterBlock(block))
    {
        // An unregistered block could never be given back; refuse it instead.
        LLAlloc::Free(raw);
        return nullptr;
    }
    return block;
}

template <class LLAlloc> void* ZorvaDefaultAllocator<LLAlloc>::Reallocate(void* p, size_t size, size_t alignment)
{
    if (!p)
        return Allocate(size, alignment);

    size_t oldSize = HeaderOf(p) >> 1;
    size_t oldPadding = PaddingOf(p);
    char* oldRaw = (char*)p - 8 - oldPadding;
    UnregisterBlock(p);

    char* raw = (char*)LLAlloc::Realloc(oldRaw, RawSizeFor(size, alignment));
    if (!raw)
    {
        RegisterBlock(p);
        return nullptr;
    }
    size_t padding = PaddingFor(raw, alignment);
    if (padding != oldPadding)
        memmove(raw + padding + 8, raw + oldPadding + 8, std::min(size, oldSize));
    char* block = PlaceBlock(raw, size, alignment);
    if (!RegisterBlock(block))
        return RehomeMovedBlock(raw, block, size, alignment);
    return block;
}

// The data has moved to a block that cannot be registered, and the caller's old pointer is already
// stale: failing now would lose the data. It moves again, to a block that can be registered, or else to
// the start of the heap block, which the memory manager frees as a block no allocator owns.
template <class LLAlloc>
void* ZorvaDefaultAllocator<LLAlloc>::RehomeMovedBlock(char* raw, char* block, size_t size, size_t alignment)
{
    if (void* home = Allocate(size, alignment))
    {
        memcpy(home, block, size);
        LLAlloc::Free(raw);
        return home;
    }
    DebugStringToFile("A reallocated block could not be registered; it is kept as a plain heap block",
                      kDefaultAllocatorSourceFile, __LINE__, kLogModeError);
    memmove(raw, block, size);
    return raw;
}

template <class LLAlloc> void ZorvaDefaultAllocator<LLAlloc>::Deallocate(void* p)
{
    if (!p)
        return;
    if (m_CacheSlot >= 0 && KeepFreedBlock(p, LoadHeader(p)))
        return;
    char* raw = (char*)p - 8 - PaddingOf(p);
    UnregisterBlock(p);
    LLAlloc::Free(raw);
}

// The common free path: the ownership test reads the tree without a lock; a block that is not kept for the
// thread is then taken out of the tree under its stripe's lock.
template <class LLAlloc> bool ZorvaDefaultAllocator<LLAlloc>::TryDeallocate(void* p)
{
    if (m_CacheSlot >= 0)
    {
        if (!IsRegistered(p))
            return false;
        const uint64_t header = LoadHeader(p);
        if (header == kKeptHeader)
            return false;
        if (KeepFreedBlock(p, header))
            return true;
    }
    if (!UnregisterBlock(p))
        return false;
    LLAlloc::Free((char*)p - 8 - PaddingOf(p));
    return true;
}

template <class LLAlloc> bool ZorvaDefaultAllocator<LLAlloc>::Contains(const void* p) const
{
    return IsRegistered(p) && (m_CacheSlot < 0 || LoadHeader(p) != kKeptHeader);
}

template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::GetAllocationSize(const void* p) const
{
    return HeaderOf(p) >> 1;
}

template class ZorvaDefaultAllocator<LowLevelAllocator>;

// ---- the allocation entry points' path; only the memory manager's own heaps are published

namespace
{
typedef ZorvaDefaultAllocator<LowLevelAllocator> PublishedHeap;
}

std::atomic<BaseAllocator*> g_FastPathHeaps[kMemLabelBuiltinCount];

void* TakeKeptHeapBlock(BaseAllocator* heap, size_t size)
{
    return static_cast<PublishedHeap*>(heap)->TakeKeptBlock(size);
}

bool FreeToHeap(BaseAllocator* heap, void* p)
{
    return static_cast<PublishedHeap*>(heap)->PublishedHeap::TryDeallocate(p);
}

void PublishHeapFastPath(MemLabelId label, BaseAllocator* heap)
{
    if (label.IsTemporary() || label.identifier >= kMemLabelBuiltinCount)
        return;
    g_FastPathHeaps[label.identifier].store(heap, std::memory_order_release);
}

void ClearHeapFastPath(MemLabelId label)
{
    if (label.identifier >= 0 && label.identifier < kMemLabelBuiltinCount)
        g_FastPathHeaps[label.identifier].store(nullptr, std::memory_order_release);
}
