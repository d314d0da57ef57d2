/*
 * Counts free slots under one mutex and hands a released slot straight to a waiter when there is
 * one. Wait and WaitAsync take a slot while m_count is positive; otherwise the first blocks on
 * m_freed and the second queues a task. Release raises m_count only when nobody is left to grant
 * to, so waiters without a grant exist only while m_count is 0.
 */
#include "Tarvik/SemaphoreSlim.h"

#include "Tarvik/Registration.h"

namespace Tarvik
{

SemaphoreSlim::SemaphoreSlim(int32_t initialCount, int32_t maxCount)
{
    if (initialCount < 0 || initialCount > maxCount)
        Throw<ArgumentOutOfRangeException>("initialCount");
    // Only a maxCount of 0 gets here: with a negative one, the check above has already thrown for
    // initialCount.
    if (maxCount <= 0)
        Throw<ArgumentOutOfRangeException>("maxCount");
    m_count = initialCount;
    m_maxCount = maxCount;
    m_asyncWaiters = New<List<TaskOf<bool>*>>();
}

int32_t SemaphoreSlim::get_CurrentCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

void SemaphoreSlim::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_count > 0)
    {
        --m_count;
        return;
    }
    ++m_blockedWaiters;
    // The predicate absorbs spurious wakeups. A grant names no thread, so whichever waiter sees it
    // first takes it.
    m_freed.wait(lock, [this] { return m_grantsToBlocked > 0; });
    --m_grantsToBlocked;
    --m_blockedWaiters;
}

Task* SemaphoreSlim::WaitAsync()
{
    TaskOf<bool>* waiter;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count > 0)
        {
            --m_count;
            return Task::get_CompletedTask();
        }
        waiter = New<TaskOf<bool>>();
        m_asyncWaiters->Add(waiter);
    }
    return waiter;
}

int32_t SemaphoreSlim::Release()
{
    TaskOf<bool>* granted = nullptr;
    int32_t before;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        before = m_count;
        // Granted threads stay in m_blockedWaiters until they wake, so the difference is what
        // still needs a slot. With two blocked, two releases make the grants 2, and a third moves
        // on to the tasks.
        if (m_blockedWaiters > m_grantsToBlocked)
        {
            ++m_grantsToBlocked;
            m_freed.notify_one();
        }
        else if (m_asyncWaiters->Count() > 0)
        {
            granted = (*m_asyncWaiters)[0];
            m_asyncWaiters->RemoveAt(0);
        }
        else
        {
            if (m_count == m_maxCount)
                Throw<SemaphoreFullException>();
            ++m_count;
        }
    }
    // Outside the lock: the waiter's continuation may run here and wait again.
    if (granted != nullptr)
        granted->TrySetResult(true);
    return before;
}

SemaphoreFullException::SemaphoreFullException() = default;
SemaphoreFullException::SemaphoreFullException(String* message, Exception* inner) : SystemException(message, inner) {}
const char* SemaphoreFullException::DefaultMessage() const
{
    return "Adding the specified count to the semaphore would cause it to exceed "
           "its maximum count.";
}

} // namespace Tarvik

TARVIK_REGISTER(Tarvik::SemaphoreSlim, "mscorlib.dll", "System.Threading", "SemaphoreSlim")
{
    using Tarvik::SemaphoreSlim;
    r.Constructor<int32_t, int32_t>();
    r.Method("Wait", &SemaphoreSlim::Wait);
    r.Method("WaitAsync", &SemaphoreSlim::WaitAsync);
    r.Method("Release", &SemaphoreSlim::Release);
}
TARVIK_REGISTER(Tarvik::SemaphoreFullException, "mscorlib.dll", "System.Threading", "SemaphoreFullException") {}
