#pragma once
// One thread-local value of the engine, on a POSIX key created during static initialisation. The engine's
// clean-up deletes every such key and creates it anew, so no thread-local value outlives an engine shutdown.

#include <atomic>
#include <cstdint>
#include <pthread.h>

class ThreadSpecificKey
{
public:
    ThreadSpecificKey();
    ~ThreadSpecificKey();
    ThreadSpecificKey(const ThreadSpecificKey&) = delete;
    ThreadSpecificKey& operator=(const ThreadSpecificKey&) = delete;

    void* Get() const { return pthread_getspecific(m_Key); }
    void Set(void* value) { pthread_setspecific(m_Key, value); }
    // Deletes the key and creates a fresh one; every thread's value is lost.
    void Recreate();

    // Recreates every key of the process; run by the engine's last clean-up step.
    static void RecreateAll();
    // Changes with every RecreateAll, never 0: a thread-local copy of a value taken under another
    // generation is stale.
    static uint64_t GetGeneration() { return s_Generation.load(std::memory_order_acquire); }

private:
    static std::atomic<uint64_t> s_Generation;

    pthread_key_t m_Key;
    ThreadSpecificKey* m_Next;
    ThreadSpecificKey* m_Previous;
};

template <class T> class ThreadSpecificValue
{
    static_assert(sizeof(T) <= sizeof(void*), "a thread-specific value is stored in one pointer");

public:
    T Get() const { return (T)(uintptr_t)m_Key.Get(); }
    void Set(T value) { m_Key.Set((void*)(uintptr_t)value); }
    operator T() const { return Get(); }
    ThreadSpecificValue& operator=(T value)
    {
        Set(value);
        return *this;
    }

private:
    ThreadSpecificKey m_Key;
};

template <class T> class ThreadSpecificValue<T*>
{
public:
    T* Get() const { return static_cast<T*>(m_Key.Get()); }
    void Set(T* value) { m_Key.Set(value); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    ThreadSpecificValue& operator=(T* value)
    {
        Set(value);
        return *this;
    }

private:
    ThreadSpecificKey m_Key;
};
