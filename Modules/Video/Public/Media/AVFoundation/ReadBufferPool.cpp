/*
 * Recycles large read buffers through buckets chosen by size and allocates only when the matching
 * bucket is empty. Acquire and release both work on the back of a bucket, so the longest idle
 * buffers gather at the front, where the trim takes them. An atomic count of the resting buffers
 * governs the timer: the release that lifts it from 0 to 1 creates the timer, and a trim that
 * finds it at 0 drops it. Each bucket has its own lock, and the timer has another.
 */
#include "Modules/Video/Public/Media/AVFoundation/ReadBufferPool.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include "iOS/Dispatch.h"

#include <algorithm>
#include <vector>

ReadBufferPool& ReadBufferPool::Get()
{
    // Kept for the process: buffers handed to the platform come back from its threads at any time.
    static ReadBufferPool* pool = new ReadBufferPool(true);
    return *pool;
}

ReadBufferPool::ReadBufferPool(bool withTimer) : m_WithTimer(withTimer) {}

ReadBufferPool::~ReadBufferPool()
{
    std::unique_ptr<ios::DispatchTimerSource> timer;
    {
        SimpleLock::AutoLock lock(m_TimerLock);
        timer = std::move(m_Timer);
    }
    // Waits for a tick in progress, which may still need the buckets and the timer lock.
    timer.reset();
    for (Bucket& bucket : m_Buckets)
        for (const Entry& entry : bucket.entries)
            ZORVA_FREE(kMemVideo, entry.buffer);
}

int ReadBufferPool::BucketOfSize(uint32_t size)
{
    // Sizes 0 and 1 must stop here: below, size - 1 would wrap to a huge value or reach
    // __builtin_clz(0), which is undefined.
    if (size <= kSmallestBuffer)
        return 0;
    // ceil(log2 size) - 17
    const int bits = 32 - __builtin_clz(size - 1);
    // Subtracting 1 first keeps an exact power of two in its own bucket: 262144 gives 18 bits and
    // bucket 1 (256 KiB), while 262145 gives 19 bits and bucket 2 (512 KiB).
    return std::min(bits - 17, kBucketCount - 1);
}

void* ReadBufferPool::AcquireReadBuffer(uint32_t size)
{
    const int b = BucketOfSize(size);
    Bucket& bucket = m_Buckets[b];
    void* buffer = nullptr;
    bucket.lock.WriteLock();
    if (!bucket.entries.empty())
    {
        buffer = bucket.entries.back().buffer;
        bucket.entries.pop_back();
    }
    bucket.lock.WriteUnlock();
    if (buffer != nullptr)
    {
        // Reaching 0 here does not stop the timer; its next tick does.
        m_Pooled.fetch_sub(1, std::memory_order_acq_rel);
        return buffer;
    }
    return ZORVA_MALLOC_ALIGNED(kMemVideo, BucketBufferSize(b), 16);
}

void ReadBufferPool::ReleaseReadBuffer(void* buffer, uint32_t size)
{
    if (buffer == nullptr)
        return;
    // A size from another bucket would file a small buffer among larger ones, and a later acquire
    // would hand it out as a large one.
    Bucket& bucket = m_Buckets[BucketOfSize(size)];
    bucket.lock.WriteLock();
    bucket.entries.push_back(Entry{buffer, 0});
    bucket.lock.WriteUnlock();
    if (m_Pooled.fetch_add(1, std::memory_order_acq_rel) + 1 == 1)
        UpdateReadBufferTimer();
}

void ReadBufferPool::UpdateReadBufferTimer()
{
    if (!m_WithTimer)
        return;
    std::unique_ptr<ios::DispatchTimerSource> dropped;
    {
        SimpleLock::AutoLock lock(m_TimerLock);
        // The count changes outside the bucket locks, so an acquire may subtract before the
        // matching release has added, and the value can be -1 for a moment.
        if (GetPooledCount() <= 0)
        {
            if (m_Timer != nullptr)
                m_Timer->Cancel();
            dropped = std::move(m_Timer);
        }
        else if (m_Timer == nullptr)
        {
            m_Timer = std::make_unique<ios::DispatchTimerSource>(
                ios::DispatchQueue::Global(ios::DispatchPriority::kLow), [this] { TrimReadBufferPool(); });
            m_Timer->SetTimer(0.0, 1.0, 1.0);
            m_Timer->Resume();
        }
    }
    // Destroyed outside the lock: it waits for its tick in progress, which may be waiting for the lock (or be
    // this very call).
}

void ReadBufferPool::TrimReadBufferPool()
{
    std::vector<void*> freed;
    for (Bucket& bucket : m_Buckets)
    {
        freed.clear();
        bucket.lock.WriteLock();
        // The fuller the bucket, the shorter the allowed rest. With 12 buffers all aged 2 the
        // limit starts at -2, the floor of 1 applies, and each drop raises the limit, so four are
        // freed and eight stay. The front entry is the oldest, so the loop can stop at the first
        // one young enough.
        int32_t limit = 10 - int32_t(bucket.entries.size());
        size_t drop = 0;
        while (drop < bucket.entries.size() && bucket.entries[drop].age > std::max(limit, 1))
        {
            freed.push_back(bucket.entries[drop].buffer);
            m_Pooled.fetch_sub(1, std::memory_order_acq_rel);
            ++limit;
            ++drop;
        }
        bucket.entries.erase(bucket.entries.begin(), bucket.entries.begin() + long(drop));
        // Survivors age after the check, so a lone buffer, whose limit is 9, is freed on the
        // eleventh tick after its return.
        for (Entry& entry : bucket.entries)
            ++entry.age;
        bucket.lock.WriteUnlock();
        // Freed after the unlock, so threads spinning on the bucket do not wait for the allocator.
        for (void* buffer : freed)
            ZORVA_FREE(kMemVideo, buffer);
    }
    if (GetPooledCount() == 0)
        UpdateReadBufferTimer();
}

size_t ReadBufferPool::GetBucketCount(int bucket)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_Buckets[bucket].lock);
    return m_Buckets[bucket].entries.size();
}

void ReadBufferPool::GetBucketAges(int bucket, int32_t* ages, size_t capacity)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_Buckets[bucket].lock);
    for (size_t i = 0; i < capacity && i < m_Buckets[bucket].entries.size(); ++i)
        ages[i] = m_Buckets[bucket].entries[i].age;
}

bool ReadBufferPool::HasTimer()
{
    SimpleLock::AutoLock lock(m_TimerLock);
    return m_Timer != nullptr;
}
