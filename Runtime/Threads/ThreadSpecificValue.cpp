#include "Runtime/Threads/ThreadSpecificValue.h"

#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>
#include <mutex>

namespace
{
// Keys are created and deleted by static constructors and destructors, on one thread, but threads started
// by libraries may still run then; the list itself is guarded.
std::mutex& KeyListMutex()
{
    static std::mutex mutex;
    return mutex;
}
ThreadSpecificKey* s_FirstKey = nullptr;

void RecreateKeysAtEngineCleanup(void*)
{
    ThreadSpecificKey::RecreateAll();
}
// The engine's last clean-up step: no thread-local value survives an engine shutdown.
RuntimeInitCallbackRegistration s_RecreateKeys(nullptr, RecreateKeysAtEngineCleanup, -1000000);
} // namespace

std::atomic<uint64_t> ThreadSpecificKey::s_Generation{1};

ThreadSpecificKey::ThreadSpecificKey() : m_Next(nullptr), m_Previous(nullptr)
{
    pthread_key_create(&m_Key, nullptr);
    std::lock_guard<std::mutex> lock(KeyListMutex());
    m_Next = s_FirstKey;
    if (s_FirstKey)
        s_FirstKey->m_Previous = this;
    s_FirstKey = this;
}

ThreadSpecificKey::~ThreadSpecificKey()
{
    {
        std::lock_guard<std::mutex> lock(KeyListMutex());
        if (m_Previous)
            m_Previous->m_Next = m_Next;
        else
            s_FirstKey = m_Next;
        if (m_Next)
            m_Next->m_Previous = m_Previous;
    }
    pthread_key_delete(m_Key);
}

void ThreadSpecificKey::Recreate()
{
    pthread_key_delete(m_Key);
    pthread_key_create(&m_Key, nullptr);
}

void ThreadSpecificKey::RecreateAll()
{
    std::lock_guard<std::mutex> lock(KeyListMutex());
    for (ThreadSpecificKey* key = s_FirstKey; key; key = key->m_Next)
        key->Recreate();
    s_Generation.fetch_add(1, std::memory_order_release);
}
