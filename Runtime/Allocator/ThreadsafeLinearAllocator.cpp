/*
 * Serves short-lived job memory from three sources in turn: the calling thread's chunk, the
 * current shared block, and the memory manager. AllocateJobTemp tries the chunk inline and leaves
 * the rest to Allocate, which takes a new chunk, carves straight from a block, or falls back.
 * Whatever the source, PlaceAllocation writes a two-word header in front of the memory, and the
 * free path relies on that header alone to find where the space and its live count go back.
 * FrameUpdate advances the frame number stamped into those headers and reports what has outlived
 * its lifetime. Where both locks are needed, s_SlotMutex is taken before an allocator's m_Mutex.
 */
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TempAllocatorFastPath.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace
{
const char* const kLinearAllocatorSourceFile = "Runtime/Allocator/ThreadsafeLinearAllocator";
const char* const kDebugHint = "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator.cpp. "
                               "This will output the callstacks of the leaked allocations";
// Sits just above the eight bits that hold a block index, so one source value in the header says
// either which block or that the fallback was used.
constexpr uint64_t kFallbackBit = 1ull << 8;

// The two words before the user pointer are the requested size and the packed info word.
inline uint64_t* HeaderOf(const void* p)
{
    return (uint64_t*)p - 2;
}
inline uint32_t TagOf(uint64_t info)
{
    return (uint32_t)(info >> 32) & 0xFFFFFF;
}

// A thread's cache fields are written by that thread alone; other threads only read them for statistics.
// A relaxed load and store is then all a change needs.
template <class T> inline T Get(const std::atomic<T>& value)
{
    return value.load(std::memory_order_relaxed);
}
template <class T> inline void Set(std::atomic<T>& value, T v)
{
    value.store(v, std::memory_order_relaxed);
}

constexpr uint32_t kMaxChunkSize = 16 * 1024;
constexpr uint32_t kMinChunkSize = 256;

// Each live allocator owns one slot of every thread's cache table. A thread's entry names the allocator
// it was made for, so an entry left by a destroyed allocator is recognised and never followed.
constexpr int kThreadSlots = 32;
struct ThreadSlot
{
    uint32_t allocatorIdentifier;
    void* cache;
};
// Constant initialisation and a trivial destructor keep the table usable without a guard check,
// and still readable when the releaser's destructor runs at thread exit.
thread_local constinit ThreadSlot t_ThreadSlots[kThreadSlots] = {};
constinit std::mutex s_SlotMutex;
// Guarded by s_SlotMutex. An entry is set by a constructor and cleared by the destructor, so a
// non-null owner read under the lock stays alive until the lock is dropped.
ThreadsafeLinearAllocator* s_SlotOwners[kThreadSlots];

struct ThreadCacheReleaser
{
    ~ThreadCacheReleaser() { ThreadsafeLinearAllocator::ReleaseCallingThreadCaches(); }
};
thread_local ThreadCacheReleaser t_ThreadCacheReleaser;
} // namespace

// Takes whole cache lines so that bumps on one thread do not disturb another's. The fields keep
// credits at no less than (end - cursor) / 16; since an allocation takes at least 16 bytes,
// credits cannot run out before the space does.
struct alignas(64) ThreadsafeLinearAllocator::ThreadCache
{
    // The chunk held: [start, end) of block `block`, bumped at `cursor`; `credits` of the live counts it
    // added to the block are not spent on allocations yet. No chunk: all null, block -1.
    std::atomic<char*> start{nullptr};
    std::atomic<char*> cursor{nullptr};
    std::atomic<char*> end{nullptr};
    std::atomic<int32_t> block{-1};
    std::atomic<uint32_t> credits{0};
    // Allocations made minus allocations freed on this thread, per frame slot; only the sum over threads
    // means anything.
    std::atomic<int32_t> frameLive[kFrameSlots] = {};
    ThreadCache* next = nullptr;
};

// Block indices travel in eight header bits, so maxBlocks must not exceed 256. Frames are stored
// modulo 16, so lifetimeFrames must stay below 16 for an age to be told apart from a fresh
// allocation.
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(const char* name, uint32_t blockSize, int maxBlocks,
                                                     int lifetimeFrames, bool ageCheck)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlockAllocationSize(8 * blockSize), m_MaxBlocks(maxBlocks),
      m_Lifetime(lifetimeFrames), m_AgeCheck(ageCheck)
{
    // The table has its full size from the start and does not move, which lets threads index it
    // without the mutex.
    m_Blocks = static_cast<Block*>(aligned_alloc(alignof(Block), sizeof(Block) * (size_t)maxBlocks));
    memset((void*)m_Blocks, 0, sizeof(Block) * (size_t)maxBlocks);
    for (auto& count : m_FrameLiveCounts)
        count.store(0, std::memory_order_relaxed);

    // A sixteenth of a block keeps the space that idle threads hold small; requests up to a quarter of a
    // chunk leave at most that much of it unused.
    m_ChunkSize = std::min(blockSize / 16, kMaxChunkSize) & ~15u;
    // With 1 MiB blocks, a sixteenth is 65536, capped to 16384 bytes: 1024 credits, and chunks
    // serve requests needing up to 4096 bytes, header and padding included. With 2 KiB blocks the
    // chunk would be 128 bytes, under the minimum, so the limit is 0 and requests go to the blocks
    // directly.
    m_ChunkCredits = m_ChunkSize / 16;
    m_ChunkRequestLimit = m_ChunkSize >= kMinChunkSize ? m_ChunkSize / 4 : 0;
    {
        std::lock_guard lock(s_SlotMutex);
        // When chunks are off or all slots are taken, m_Slot stays -1; the allocator then works
        // without thread caches, on the block words and m_FrameLiveCounts.
        for (int i = 0; i < kThreadSlots && m_ChunkRequestLimit != 0; ++i)
        {
            if (!s_SlotOwners[i])
            {
                s_SlotOwners[i] = this;
                m_Slot = i;
                break;
            }
        }
    }

    Mutex::AutoLock lock(m_Mutex);
    // If this allocation fails, no block is current and requests go to the fallback.
    NewBlockLocked(0);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    {
        // The slot is given up first, in its own scope. ReleaseCallingThreadCaches holds the same
        // lock while it works on an owner, so after this no exiting thread can reach the caches
        // freed below. Dropping the lock before m_Mutex is taken also keeps the lock order.
        std::lock_guard lock(s_SlotMutex);
        if (m_Slot >= 0)
            s_SlotOwners[m_Slot] = nullptr;
    }
    Mutex::AutoLock lock(m_Mutex);
    while (ThreadCache* cache = m_ThreadCaches)
    {
        m_ThreadCaches = cache->next;
        cache->~ThreadCache();
        free(cache);
    }
    for (int64_t i = 0; i < m_BlockCount.load(); ++i)
        free(m_Blocks[i].memory.load());
    free(m_Blocks);
    m_Blocks = nullptr;
}

inline ThreadsafeLinearAllocator::ThreadCache* ThreadsafeLinearAllocator::FindThreadCache() const
{
    if (m_Slot < 0)
        return nullptr;
    const ThreadSlot& slot = t_ThreadSlots[m_Slot];
    // The identifier is compared before the pointer is used: a slot can pass to a new allocator
    // while this thread's entry still points at a cache the old one freed.
    return slot.allocatorIdentifier == m_AllocatorIdentifier ? static_cast<ThreadCache*>(slot.cache) : nullptr;
}

ThreadsafeLinearAllocator::ThreadCache* ThreadsafeLinearAllocator::GetThreadCache()
{
    if (ThreadCache* cache = FindThreadCache())
        return cache;
    return m_Slot < 0 ? nullptr : CreateThreadCache();
}

ThreadsafeLinearAllocator::ThreadCache* ThreadsafeLinearAllocator::CreateThreadCache()
{
    void* memory = aligned_alloc(alignof(ThreadCache), sizeof(ThreadCache));
    if (!memory)
        return nullptr; // the thread works on the shared counts
    ThreadCache* cache = new (memory) ThreadCache();
    {
        Mutex::AutoLock lock(m_Mutex);
        cache->next = m_ThreadCaches;
        m_ThreadCaches = cache;
    }
    // This may overwrite an entry of a destroyed allocator; nothing leaks, because that
    // allocator's destructor freed the cache it pointed to.
    t_ThreadSlots[m_Slot] = ThreadSlot{m_AllocatorIdentifier, cache};
    (void)&t_ThreadCacheReleaser; // registers the exit hook
    return cache;
}

void ThreadsafeLinearAllocator::ReleaseCallingThreadCaches()
{
    // Held across the whole loop so that an owner found alive cannot be destroyed before its cache
    // is released.
    std::lock_guard lock(s_SlotMutex);
    for (int i = 0; i < kThreadSlots; ++i)
    {
        ThreadSlot& slot = t_ThreadSlots[i];
        ThreadsafeLinearAllocator* owner = s_SlotOwners[i];
        if (slot.cache && owner && owner->m_AllocatorIdentifier == slot.allocatorIdentifier)
            owner->ReleaseThreadCache(static_cast<ThreadCache*>(slot.cache));
        // Cleared even when the owner is gone, so that a later call on this thread starts with a
        // new cache and not with a freed one.
        slot = ThreadSlot{};
    }
}

void ThreadsafeLinearAllocator::ReleaseThreadCache(ThreadCache* cache)
{
    // Comes before the lock because returning the credits can take m_Mutex itself, in ReleaseLive.
    RetireChunk(cache);
    Mutex::AutoLock lock(m_Mutex);
    // Allocations this thread made may still be live on other threads, so its counts must outlast
    // the cache. A negative count, from a thread that mostly freed, is added in the same way.
    for (int i = 0; i < kFrameSlots; ++i)
        m_FrameLiveCounts[i].fetch_add(Get(cache->frameLive[i]), std::memory_order_relaxed);
    for (ThreadCache** link = &m_ThreadCaches; *link; link = &(*link)->next)
    {
        if (*link == cache)
        {
            *link = cache->next;
            break;
        }
    }
    cache->~ThreadCache();
    free(cache);
}

// Under the mutex: an idle block large enough becomes current, else a new one is made, else at the
// block limit the smallest idle block is replaced.
bool ThreadsafeLinearAllocator::NewBlockLocked(size_t need)
{
    const int64_t current = m_CurrentBlock.load(std::memory_order_acquire);
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        if (i == current)
            continue;
        Block& block = m_Blocks[i];
        uint64_t word = block.usedAndLive.load();
        // Reset by exchange of the observed idle word: a stale add that lands meanwhile keeps the block busy.
        if ((word >> 32) == 0 && block.size.load() >= need && block.usedAndLive.compare_exchange_strong(word, 0))
        {
            block.wasted.store(0);
            m_CurrentBlock.store(i, std::memory_order_release);
            return true;
        }
    }
    size_t size = m_BlockSize;
    // Oversized requests get a whole number of block sizes: with 1 MiB blocks, a need of 2.5 MiB
    // makes a 3 MiB block.
    if (need > m_BlockSize)
        size = (size_t)m_BlockSize * ((need + m_BlockSize - 1) / m_BlockSize);
    if (count < m_MaxBlocks)
    {
        char* memory = static_cast<char*>(malloc(size));
        if (!memory)
            return false;
        Block& block = m_Blocks[count];
        block.memory.store(memory);
        block.size.store((uint32_t)size);
        block.wasted.store(0);
        block.usedAndLive.store(0);
        // Published after the block's fields are filled in; a reader that acquires the new count
        // or index then sees valid memory and size.
        m_BlockCount.store(count + 1, std::memory_order_release);
        m_CurrentBlock.store(count, std::memory_order_release);
        m_Reserved.fetch_add(size);
        return true;
    }
    int64_t smallest = -1;
    for (int64_t i = 0; i < count; ++i)
    {
        Block& block = m_Blocks[i];
        // A block already at the largest size can hold any request that gets here, so replacing it
        // would gain nothing.
        if (i == current || (block.usedAndLive.load() >> 32) != 0 || block.size.load() >= m_MaxBlockAllocationSize)
            continue;
        if (smallest < 0 || block.size.load() < m_Blocks[smallest].size.load())
            smallest = i;
    }
    if (smallest < 0)
        return false;
    Block& block = m_Blocks[smallest];
    uint64_t word = block.usedAndLive.load();
    char* memory = static_cast<char*>(malloc(size));
    if (!memory)
        return false;
    // While the memory is swapped, a used offset far past any size makes stale adders fail; their adds stay
    // in the word and they settle them under the mutex once it is released.
    const uint64_t kBlockedOffset = 0x7FFFFFFF;
    // The exchange succeeds only if the word is still the idle one just read. An allocation that
    // got in first makes it fail, and the old memory stays in place.
    if ((word >> 32) != 0 || !block.usedAndLive.compare_exchange_strong(word, kBlockedOffset))
    {
        free(memory);
        return false;
    }
    size_t oldSize = block.size.load();
    free(block.memory.load());
    block.memory.store(memory);
    block.size.store((uint32_t)size);
    block.wasted.store(0);
    // Subtracting, and not storing zero, preserves what stale adders put into the word meanwhile;
    // they still have to take back their own live counts.
    block.usedAndLive.fetch_sub(kBlockedOffset);
    // If the new block is smaller the difference wraps, and the unsigned addition wraps back to
    // the right total.
    m_Reserved.fetch_add(size - oldSize);
    m_CurrentBlock.store(smallest, std::memory_order_release);
    return true;
}

__attribute__((always_inline)) inline void* ThreadsafeLinearAllocator::PlaceAllocation(char* raw, size_t size,
                                                                                       size_t alignment,
                                                                                       uint64_t source,
                                                                                       ThreadCache* cache)
{
    // Alignment must be a power of two. Rounding down from raw + alignment + 15 leaves at least 16
    // bytes for the header and at most alignment + 15 in front. For raw 0x1008, size 40 and
    // alignment 16, p is 0x1020 and the data ends at 0x1048, inside the 71 bytes needed, which end
    // at 0x104F.
    char* p = (char*)(((uintptr_t)raw + alignment + 15) & ~(uintptr_t)(alignment - 1));
    uint32_t frame = m_FrameCounter.load(std::memory_order_relaxed) % kFrameSlots;
    uint64_t* header = HeaderOf(p);
    header[0] = size;
    // The distance back to raw is kept because the fallback must be given the pointer it handed
    // out, not the aligned one.
    header[1] = source | ((uint64_t)(p - raw) << 9) | ((uint64_t)kLiveTag << 32) | ((uint64_t)frame << 56) |
                ((uint64_t)(m_Lifetime & 15) << 60);
    // The count goes to the frame slot stamped in the header, which is the one the free will
    // lower, possibly from another thread's cache.
    if (cache)
        Set(cache->frameLive[frame], Get(cache->frameLive[frame]) + 1);
    else
        m_FrameLiveCounts[frame].fetch_add(1, std::memory_order_relaxed);
    return p;
}

char* ThreadsafeLinearAllocator::TakeFromBlocks(size_t need, uint32_t live, int64_t& index)
{
    while (need <= m_MaxBlockAllocationSize)
    {
        index = m_CurrentBlock.load(std::memory_order_acquire);
        if (index < 0)
            break;
        Block& block = m_Blocks[index];
        const uint64_t add = need + live * kOneLive;
        // Bytes and live counts go up in one add, so the block cannot look idle between reserving
        // the space and counting it. With 1000 bytes used and a need of 71, this thread owns
        // offsets 1000 to 1070.
        const uint64_t before = block.usedAndLive.fetch_add(add);
        const uint32_t end = (uint32_t)before + (uint32_t)need;
        // The second test catches a used offset that wrapped past 32 bits and would otherwise look
        // small enough.
        if (end <= block.size.load(std::memory_order_relaxed) && (uint32_t)before <= end)
            return block.memory.load(std::memory_order_relaxed) + end - need;

        Mutex::AutoLock lock(m_Mutex);
        uint64_t written = before + add;
        // The failed add is undone exactly if nobody touched the word since. Otherwise later
        // adders have built on the raised offset, so only the live counts are taken back and the
        // bytes are booked as wasted, which GetUsedBytes subtracts.
        if (!block.usedAndLive.compare_exchange_strong(written, before))
        {
            block.usedAndLive.fetch_sub(live * kOneLive);
            block.wasted.fetch_add((uint32_t)need);
        }
        // Another thread may have switched blocks while this one waited for the mutex; then the
        // loop simply tries the new current block.
        if (m_CurrentBlock.load(std::memory_order_acquire) == index)
        {
            if (NewBlockLocked(need))
                continue;
            int64_t expected = index;
            // With no current block, requests skip straight to the fallback until ReleaseLive
            // revives an emptied block.
            m_CurrentBlock.compare_exchange_strong(expected, -1);
            break;
        }
    }
    return nullptr;
}

char* ThreadsafeLinearAllocator::TakeChunk(ThreadCache* cache, size_t need)
{
    // The old chunk is given up even if no new one can be had. Its live allocations remain counted
    // on the block, and as they no longer lie in this thread's range, their frees go through
    // ReleaseLive.
    RetireChunk(cache);
    int64_t index;
    char* start = TakeFromBlocks(m_ChunkSize, m_ChunkCredits, index);
    if (!start)
        return nullptr;
    Set(cache->start, start);
    Set(cache->cursor, start + need);
    Set(cache->end, start + m_ChunkSize);
    Set(cache->block, (int32_t)index);
    // The first allocation, placed at start by the caller, has already spent one credit.
    Set(cache->credits, m_ChunkCredits - 1);
    return start;
}

void ThreadsafeLinearAllocator::RetireChunk(ThreadCache* cache)
{
    if (!Get(cache->start))
        return;
    const int64_t index = Get(cache->block);
    const uint32_t credits = Get(cache->credits);
    // Counted while the credits still keep the block from being reset.
    m_Blocks[index].wasted.fetch_add((uint32_t)(Get(cache->end) - Get(cache->cursor)));
    Set(cache->start, (char*)nullptr);
    Set(cache->cursor, (char*)nullptr);
    Set(cache->end, (char*)nullptr);
    Set(cache->block, -1);
    Set(cache->credits, 0u);
    // Only unspent credits go back. If 10 of 1024 are spent on live allocations, 1014 are returned
    // and those 10 keep the block busy until they are freed.
    ReleaseLive(index, credits);
}

void ThreadsafeLinearAllocator::ReleaseLive(int64_t index, uint32_t count)
{
    if (count == 0)
        return;
    Block& block = m_Blocks[index];
    // Lowers the live half alone; the used offset rewinds only when the whole word is reset to
    // zero.
    const uint64_t before = block.usedAndLive.fetch_sub(count * kOneLive);
    if ((before >> 32) == count && m_CurrentBlock.load(std::memory_order_acquire) == -1)
    {
        // The allocator had run out of blocks: the emptied block serves again at once.
        Mutex::AutoLock lock(m_Mutex);
        uint64_t word = block.usedAndLive.load();
        // Everything is checked again under the mutex: another thread may have installed a current
        // block, or a stale add may have landed in this one.
        if (m_CurrentBlock.load() == -1 && (word >> 32) == 0 && block.usedAndLive.compare_exchange_strong(word, 0))
        {
            block.wasted.store(0);
            m_CurrentBlock.store(index, std::memory_order_release);
        }
    }
}

void* ThreadsafeLinearAllocator::FallbackAllocation(size_t size, size_t alignment, size_t need, ThreadCache* cache)
{
    // Raised before the memory exists, and lowered in Deallocate after it is gone, so that
    // Contains does not skip the fallback while such a pointer is in use.
    m_FallbackCount.fetch_add(1);
    char* raw = static_cast<char*>(FallbackAllocate(need));
    if (!raw)
    {
        m_FallbackCount.fetch_sub(1);
        return nullptr;
    }
    return PlaceAllocation(raw, size, alignment, kFallbackBit, cache);
}

__attribute__((always_inline)) inline void* ThreadsafeLinearAllocator::AllocateFromChunk(size_t size, size_t alignment)
{
    const size_t need = size + alignment + 15;
    ThreadCache* cache = FindThreadCache();
    if (!cache || need > m_ChunkRequestLimit)
        return nullptr;
    char* raw = Get(cache->cursor);
    // Without a chunk both pointers are null and the room is 0; as need is at least 16, the
    // request is refused here with no separate test.
    if (need > (size_t)(Get(cache->end) - raw))
        return nullptr;
    Set(cache->cursor, raw + need);
    Set(cache->credits, Get(cache->credits) - 1);
    return PlaceAllocation(raw, size, alignment, (uint64_t)Get(cache->block), cache);
}

// Every check comes before the first change, so that a refusal leaves the full path a clean start.
__attribute__((always_inline)) inline bool ThreadsafeLinearAllocator::DeallocateToChunk(void* p)
{
    ThreadCache* cache = FindThreadCache();
    // An empty chunk has a null end, so no pointer falls inside it.
    if (!cache || (char*)p < Get(cache->start) || (char*)p >= Get(cache->end))
        return false;
    uint64_t* header = HeaderOf(p);
    const uint64_t info = header[1];
    // A chunk never holds fallback allocations: the tag alone tells a live one.
    if (TagOf(info) != kLiveTag)
        return false;
    const uint32_t frame = (uint32_t)(info >> 56) & 15;
    if (m_AgeCheck)
    {
        // The stamp is modulo 16: an allocation from frame 15 freed when the counter is 18 sees 2,
        // which becomes 18, giving an age of 3. One that is too old is refused here so that
        // Deallocate can warn about it.
        uint32_t current = m_FrameCounter.load(std::memory_order_relaxed) % kFrameSlots;
        if (current < frame)
            current += kFrameSlots;
        if ((int)(current - frame) > m_Lifetime)
            return false;
    }
    header[1] = (info & ~(0xFFFFFFull << 32)) | ((uint64_t)kFreedTag << 32);
    Set(cache->frameLive[frame], Get(cache->frameLive[frame]) - 1);
    // With all credits back nothing in the chunk is live, and it is bumped from its start again.
    const uint32_t credits = Get(cache->credits) + 1;
    Set(cache->credits, credits);
    // A free from another thread does not return its credit here, so after one the total stays
    // short and this chunk is not rewound again before it is replaced.
    if (credits == m_ChunkCredits)
        Set(cache->cursor, Get(cache->start));
    return true;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    if (void* p = AllocateFromChunk(size, alignment))
        return p;
    const size_t need = size + alignment + 15;
    ThreadCache* cache = GetThreadCache();
    // Requests above the chunk limit go to the block directly, which leaves the thread's current
    // chunk in place for later small ones.
    if (cache && need <= m_ChunkRequestLimit)
    {
        if (char* start = TakeChunk(cache, need))
            return PlaceAllocation(start, size, alignment, (uint64_t)Get(cache->block), cache);
        return FallbackAllocation(size, alignment, need, cache);
    }
    int64_t index;
    if (char* raw = TakeFromBlocks(need, 1, index))
        return PlaceAllocation(raw, size, alignment, (uint64_t)index, cache);
    return FallbackAllocation(size, alignment, need, cache);
}

void ThreadsafeLinearAllocator::Deallocate(void* p)
{
    if (!p || DeallocateToChunk(p))
        return;
    uint64_t* header = HeaderOf(p);
    const uint64_t info = header[1];
    // The tag turns to kFreedTag on the first free, so a second free of the same pointer ends here
    // as long as the memory has not been reused.
    if (TagOf(info) != kLiveTag)
    {
        DebugStringToFile("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!",
                          kLinearAllocatorSourceFile, __LINE__, kLogModeError);
        return;
    }
    const uint32_t frame = (uint32_t)(info >> 56) & 15;
    if (m_AgeCheck)
    {
        uint32_t current = m_FrameCounter.load(std::memory_order_relaxed) % kFrameSlots;
        if (current < frame)
            current += kFrameSlots;
        int age = (int)(current - frame);
        // Being too old only warns; the memory is still freed below.
        if (age > m_Lifetime)
            DebugStringToFilePrintf(kLinearAllocatorSourceFile, __LINE__, kLogModeScriptingWarning,
                                    "Internal: deleting an allocation that is older than its permitted lifetime of "
                                    "%d frames (age = %d)",
                                    m_Lifetime, age);
    }
    header[1] = (info & ~(0xFFFFFFull << 32)) | ((uint64_t)kFreedTag << 32);
    // May create a cache on a thread that only frees, so that its later frees count without
    // touching the shared counters.
    ThreadCache* cache = GetThreadCache();
    if (cache)
        Set(cache->frameLive[frame], Get(cache->frameLive[frame]) - 1);
    else
        m_FrameLiveCounts[frame].fetch_sub(1, std::memory_order_relaxed);

    if (info & kFallbackBit)
    {
        FallbackDeallocate((char*)p - ((info >> 9) & 0x7FFFFF));
        m_FallbackCount.fetch_sub(1);
        return;
    }
    // Only an over-age allocation comes this way, since DeallocateToChunk already took the other
    // live ones in this range.
    if (cache && (char*)p >= Get(cache->start) && (char*)p < Get(cache->end))
    {
        // From this thread's own chunk: the credit comes back. With all of them back nothing in the chunk
        // is live, and it is bumped from its start again.
        const uint32_t credits = Get(cache->credits) + 1;
        Set(cache->credits, credits);
        if (credits == m_ChunkCredits)
            Set(cache->cursor, Get(cache->start));
        return;
    }
    ReleaseLive((int64_t)(info & 0xFF), 1);
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* p)
{
    Deallocate(p);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (!p)
        return Allocate(size, alignment);
    const size_t oldSize = GetAllocationSize(p);
    // Staying in place keeps the header as it was: the recorded size is still the old one, so
    // growing back up to it also needs no move, and the lifetime still runs from the first
    // allocation. A size of 0 returns p and frees nothing.
    if (oldSize >= size && ((uintptr_t)p & ((alignment ? alignment : 1) - 1)) == 0)
        return p;
    void* fresh = Allocate(size, alignment);
    // On failure the old allocation is untouched and still belongs to the caller.
    if (!fresh)
        return nullptr;
    memcpy(fresh, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return fresh;
}

// Tells whether the address lies in a block, not whether it is a live allocation.
bool ThreadsafeLinearAllocator::Contains(const void* p) const
{
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory.load(std::memory_order_relaxed);
        if ((const char*)p >= memory && (const char*)p < memory + m_Blocks[i].size.load(std::memory_order_relaxed))
            return true;
    }
    return m_FallbackCount.load(std::memory_order_acquire) > 0 && FallbackContains(p);
}

size_t ThreadsafeLinearAllocator::GetAllocationSize(const void* p) const
{
    return (size_t)HeaderOf(p)[0];
}

void ThreadsafeLinearAllocator::CountHeldByThreads(uint32_t* credits, size_t* bytes) const
{
    // Block numbers stay below the count the caller read, because blocks are added only under the
    // mutex it holds.
    for (const ThreadCache* cache = m_ThreadCaches; cache; cache = cache->next)
    {
        const int32_t index = Get(cache->block);
        if (index < 0)
            continue;
        credits[index] += Get(cache->credits);
        bytes[index] += (size_t)(Get(cache->end) - Get(cache->cursor));
    }
}

size_t ThreadsafeLinearAllocator::GetUsedBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    std::vector<uint32_t> heldCredits((size_t)count);
    std::vector<size_t> heldBytes((size_t)count);
    CountHeldByThreads(heldCredits.data(), heldBytes.data());
    size_t used = 0;
    for (int64_t i = 0; i < count; ++i)
    {
        uint64_t word = m_Blocks[i].usedAndLive.load(std::memory_order_relaxed);
        // A block whose live counts are all unspent credits holds no allocations and adds nothing.
        // In other blocks the sum includes headers, padding and freed space not yet reset, and is
        // approximate while threads are running.
        if ((word >> 32) > heldCredits[(size_t)i])
            used += (uint32_t)word - m_Blocks[i].wasted.load(std::memory_order_relaxed) - heldBytes[(size_t)i];
    }
    return used;
}

void ThreadsafeLinearAllocator::FrameUpdate(bool isFinal)
{
    const uint32_t counter = m_FrameCounter.load(std::memory_order_relaxed);
    // The first frames are skipped, as counter - m_Lifetime would wrap below zero.
    if (m_AgeCheck && counter >= (uint32_t)m_Lifetime)
    {
        // With a lifetime of 4 and counter 20, slot 0 is examined, that is, frame 16. Counts are
        // not cleared, so a leak stays in its slot and is reported again each time the slot comes
        // round, 16 frames later.
        const uint32_t slot = (counter - m_Lifetime) % kFrameSlots;
        int64_t live = m_FrameLiveCounts[slot].load(std::memory_order_relaxed);
        {
            Mutex::AutoLock lock(m_Mutex);
            for (const ThreadCache* cache = m_ThreadCaches; cache; cache = cache->next)
                live += Get(cache->frameLive[slot]);
        }
        if (live != 0)
        {
            DebugStringToFile("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not "
                              "allowed and likely a leak",
                              kLinearAllocatorSourceFile, __LINE__, kLogModeScriptingWarning | kLogModeNoStackTrace);
            DebugStringToFile(kDebugHint, kLinearAllocatorSourceFile, __LINE__,
                              kLogModeScriptingWarning | kLogModeNoStackTrace);
        }
    }
    // A load and a store, not an atomic increment: frame updates must not run on two threads at
    // once.
    m_FrameCounter.store(counter + 1, std::memory_order_relaxed);
    if (!isFinal)
        return;
    bool leaked = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        const int64_t count = m_BlockCount.load(std::memory_order_acquire);
        std::vector<uint32_t> heldCredits((size_t)count);
        std::vector<size_t> heldBytes((size_t)count);
        CountHeldByThreads(heldCredits.data(), heldBytes.data());
        // Credits that threads hold as chunks are no allocations.
        for (int64_t i = 0; i < count && !leaked; ++i)
            leaked = (m_Blocks[i].usedAndLive.load() >> 32) > heldCredits[(size_t)i];
    }
    if (leaked)
    {
        DebugStringToFile("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                          "impact performance",
                          kLinearAllocatorSourceFile, __LINE__, kLogModeScriptingWarning | kLogModeNoStackTrace);
        DebugStringToFile(kDebugHint, kLinearAllocatorSourceFile, __LINE__,
                          kLogModeScriptingWarning | kLogModeNoStackTrace);
    }
}

void* ThreadsafeLinearAllocator::FallbackAllocate(size_t size)
{
    return GetMemoryManager().Allocate(size, 16, kMemTempOverflow, kAllocateOptionNone, kLinearAllocatorSourceFile,
                                       __LINE__);
}

void ThreadsafeLinearAllocator::FallbackDeallocate(void* p)
{
    GetMemoryManager().Deallocate(p, kMemTempOverflow);
}

bool ThreadsafeLinearAllocator::FallbackContains(const void* p) const
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* fallback =
        manager.IsDebugMode() ? manager.GetAllocatorByIndex(0) : manager.GetAllocator(kMemTempOverflow);
    return fallback && fallback->Contains(p);
}

namespace
{
__attribute__((noinline)) void* AllocateJobTempSlow(ThreadsafeLinearAllocator* allocator, size_t size, size_t alignment,
                                                    MemLabelId label, int options, const char* file, int line)
{
    // The qualified name makes a direct call, not a virtual one; the same holds for Deallocate in
    // FreeJobTemp.
    void* p = allocator->ThreadsafeLinearAllocator::Allocate(size, alignment);
    if (!p && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        GetMemoryManager().ReportOutOfMemory(size, alignment, label, line, file);
    return p;
}
} // namespace

void* AllocateJobTemp(ThreadsafeLinearAllocator* allocator, size_t size, size_t alignment, MemLabelId label,
                      int options, const char* file, int line)
{
    // Empty and absurd requests take the manager's path, which answers and reports them.
    if (size - 1 >= SIZE_MAX / 4 || alignment > SIZE_MAX / 4)
        return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
    // Raises the alignment to at least 16: 0 and 8 become 16, while 32 stays 32.
    alignment = (((alignment ? alignment : 1) - 1) | 15) + 1;
    if (void* p = allocator->AllocateFromChunk(size, alignment))
        return p;
    return AllocateJobTempSlow(allocator, size, alignment, label, options, file, line);
}

void FreeJobTemp(ThreadsafeLinearAllocator* allocator, void* p)
{
    if (p && !allocator->DeallocateToChunk(p))
        allocator->ThreadsafeLinearAllocator::Deallocate(p);
}
