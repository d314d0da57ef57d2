#pragma once
// Indices that threads take one at a time from either end: the job that owns the range takes from the front, a
// thread waiting for that job takes from the back, and neither waits for work the other could still share.
// Taking an index is all the threads agree on: what the work of an index writes is published by the job's fence.

#include <atomic>
#include <cstdint>

class SharedIndexRange
{
public:
    // Indices first up to, not including, end, none taken.
    void Reset(uint32_t first, uint32_t end)
    {
        m_Left.store((uint64_t(end) << 32) | first, std::memory_order_relaxed);
    }

    // The next index from the front or the back, -1 when every index is taken.
    int64_t Take(bool fromBack)
    {
        uint64_t left = m_Left.load(std::memory_order_relaxed);
        for (;;)
        {
            const uint32_t front = uint32_t(left), end = uint32_t(left >> 32);
            if (front >= end)
                return -1;
            const uint64_t next = fromBack ? (uint64_t(end - 1) << 32) | front : left + 1;
            if (m_Left.compare_exchange_weak(left, next, std::memory_order_relaxed))
                return int64_t(fromBack ? end - 1 : front);
        }
    }

    // The next index the front would take; past the first one, the owning job has begun.
    uint32_t Front() const { return uint32_t(m_Left.load(std::memory_order_relaxed)); }

private:
    // The first index left in the low half, the end in the high half.
    std::atomic<uint64_t> m_Left{0};
};
