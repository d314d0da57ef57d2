#pragma once
// Counting semaphore that stays in user space while permits are available: a positive count is the number
// of permits, a negative one minus the number of sleeping waiters, who sleep on the platform semaphore.

#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <climits>
#include <cstdint>

class LightweightSemaphore
{
public:
    explicit LightweightSemaphore(int32_t initialCount = 0, int32_t maximumCount = INT32_MAX)
        : m_Count(initialCount), m_MaximumCount(maximumCount)
    {
    }

    // Adds n permits, never past the maximum, and wakes as many sleepers as the permits cover.
    void Signal(int32_t n = 1);
    void Wait();

    int32_t GetCount() const { return m_Count.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_Count;
    int32_t m_MaximumCount;
    Semaphore m_Semaphore;
};
