#pragma once
// A lock that costs one atomic increment and decrement while uncontended and sleeps on a semaphore
// otherwise: the waiter count says how many threads want the lock, the first one holds it.

#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

class CountingLock
{
public:
    void Lock()
    {
        if (m_Waiters.fetch_add(1, std::memory_order_acquire) > 0)
            m_Semaphore.Wait();
    }
    void Unlock()
    {
        if (m_Waiters.fetch_sub(1, std::memory_order_release) > 1)
            m_Semaphore.Signal();
    }

    class AutoLock
    {
    public:
        explicit AutoLock(CountingLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        CountingLock& m_Lock;
    };

private:
    std::atomic<int32_t> m_Waiters{0};
    Semaphore m_Semaphore;
};
