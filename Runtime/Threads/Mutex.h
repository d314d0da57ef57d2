#pragma once
// Recursive mutex: the same thread may lock it again. Every engine lock that is not a spin lock is one.
// Its constructor is constant: a mutex in static storage (the module callback record's) is ready before any
// constructor runs and stays in zero-filled memory until first locked. Recursion is counted here over a
// plain pthread mutex, whose static initialiser is all zero bytes.

#include <atomic>
#include <cstdint>
#include <pthread.h>

class Mutex
{
public:
    constexpr Mutex() = default;
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock()
    {
        const pthread_t self = pthread_self();
        // Only this thread ever stores its own id here, so a relaxed read that matches is its own lock.
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return;
        }
        pthread_mutex_lock(&m_Mutex);
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
    }
    void Unlock()
    {
        if (--m_Depth != 0)
            return;
        m_Owner.store(pthread_t(), std::memory_order_relaxed);
        pthread_mutex_unlock(&m_Mutex);
    }
    bool TryLock()
    {
        const pthread_t self = pthread_self();
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return true;
        }
        if (pthread_mutex_trylock(&m_Mutex) != 0)
            return false;
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
        return true;
    }
    // Returns once no other thread holds the mutex.
    void BlockUntilUnlocked()
    {
        Lock();
        Unlock();
    }

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex = PTHREAD_MUTEX_INITIALIZER;
    // The holder, or a zero id when none; pthread ids of live threads are never zero.
    std::atomic<pthread_t> m_Owner{pthread_t()};
    uint32_t m_Depth = 0;
};
