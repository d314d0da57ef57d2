// System.Threading.SemaphoreSlim: a counting semaphore that threads wait on
// blocking (Wait) or asynchronously (WaitAsync, a task that completes when a
// slot is granted). Release grants a freed slot to a blocked waiter first, then
// to the oldest asynchronous waiter.
#pragma once

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Tarvik
{

class SemaphoreSlim final : public Object
{
    TARVIK_CLASS(SemaphoreSlim, Object)

public:
    // ArgumentOutOfRangeException unless 0 <= initialCount <= maxCount and
    // maxCount > 0.
    SemaphoreSlim(int32_t initialCount, int32_t maxCount);

    int32_t get_CurrentCount();
    void Wait();
    Task* WaitAsync();
    // Frees one slot; SemaphoreFullException (System.Threading) when every slot
    // is free already. Returns the count before the release.
    int32_t Release();

private:
    // Plain pthread objects in collector memory: they own no other memory, so no
    // destructor is missed.
    std::mutex m_mutex;
    std::condition_variable m_freed;
    int32_t m_count = 0;
    int32_t m_maxCount = 1;
    int32_t m_blockedWaiters = 0;
    int32_t m_grantsToBlocked = 0;
    List<TaskOf<bool>*>* m_asyncWaiters = nullptr;
};

TARVIK_EXCEPTION_CLASS(SemaphoreFullException, SystemException)

} // namespace Tarvik
