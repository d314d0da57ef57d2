#pragma once
// Reusable read buffers for the bytes the platform player reads out of clips: eight power-of-two buckets from
// 128 KiB to 16 MiB, the newest returned buffer reused first, and a one-second trim timer that runs while any
// buffer rests in the pool and frees the buffers that rested longest.

#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SimpleLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace ios
{
class DispatchTimerSource;
}

class ReadBufferPool
{
public:
    static constexpr int kBucketCount = 8;
    static constexpr uint32_t kSmallestBuffer = 0x20000;

    // The process's pool, with its trim timer.
    static ReadBufferPool& Get();

    // withTimer false: nothing trims but TrimReadBufferPool calls (tests).
    explicit ReadBufferPool(bool withTimer);
    ~ReadBufferPool();
    ReadBufferPool(const ReadBufferPool&) = delete;
    ReadBufferPool& operator=(const ReadBufferPool&) = delete;

    static int BucketOfSize(uint32_t size);
    static size_t BucketBufferSize(int bucket) { return size_t(kSmallestBuffer) << bucket; }

    // A buffer of the size's bucket (at least `size` bytes).
    void* AcquireReadBuffer(uint32_t size);
    // Back to the bucket of the same size that was asked for.
    void ReleaseReadBuffer(void* buffer, uint32_t size);
    // The timer's tick.
    void TrimReadBufferPool();

    int32_t GetPooledCount() const { return m_Pooled.load(std::memory_order_acquire); }
    size_t GetBucketCount(int bucket);
    // Ages of a bucket's resting buffers, the longest idle first (tests).
    void GetBucketAges(int bucket, int32_t* ages, size_t capacity);
    bool HasTimer();

private:
    struct Entry
    {
        void* buffer;
        int32_t age;
    };
    struct Bucket
    {
        ReadWriteSpinLock lock;
        std::deque<Entry> entries;
    };
    void UpdateReadBufferTimer();

    Bucket m_Buckets[kBucketCount];
    std::atomic<int32_t> m_Pooled{0};
    bool m_WithTimer;
    SimpleLock m_TimerLock;
    std::unique_ptr<ios::DispatchTimerSource> m_Timer;
};
