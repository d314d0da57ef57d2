/*
 * Signal and Wait first change the count by compare-and-swap, then use the platform semaphore only
 * if the old count shows sleepers or no permits.
 */
#include "Runtime/Threads/LightweightSemaphore.h"

#include <algorithm>

void LightweightSemaphore::Signal(int32_t n)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int32_t oldCount = m_Count.load(std::memory_order_relaxed);
    int32_t newCount;
    for (;;)
    {
        // Widen before adding so that a large n cannot overflow past the maximum.
        newCount = (int32_t)std::min<int64_t>(m_MaximumCount, (int64_t)oldCount + n);
        if (newCount == oldCount)
            return;
        if (m_Count.compare_exchange_weak(oldCount, newCount, std::memory_order_seq_cst, std::memory_order_relaxed))
            break;
    }
    // Only the negative part of a count stands for sleepers: from -3 with n = 5 the count becomes
    // 2, and wake is 0 - (-3) = 3.
    int32_t wake = std::min(newCount, 0) - std::min(oldCount, 0);
    for (int32_t i = 0; i < wake; ++i)
        m_Semaphore.Signal();
}

void LightweightSemaphore::Wait()
{
    for (;;)
    {
        int32_t count = m_Count.load(std::memory_order_relaxed);
        // Spins at this floor, so the decrement below never reaches INT32_MIN.
        if (count == INT32_MIN + 1)
            continue;
        if (m_Count.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst, std::memory_order_relaxed))
        {
            if (count <= 0)
                m_Semaphore.Wait();
            std::atomic_thread_fence(std::memory_order_seq_cst);
            return;
        }
    }
}
