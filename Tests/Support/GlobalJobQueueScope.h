#pragma once
// The global job queue for a test that schedules jobs: made when none exists, destroyed with the scope when
// this scope made it.

#include "Runtime/Jobs/Internal/JobQueue.h"

class GlobalJobQueueScope
{
public:
    explicit GlobalJobQueueScope(int workers = 1) : m_Own(!JobQueueExists())
    {
        if (m_Own)
            JobQueue::CreateGlobal("Job", "Worker", workers);
    }
    ~GlobalJobQueueScope()
    {
        if (m_Own)
            JobQueue::DestroyGlobal();
    }
    GlobalJobQueueScope(const GlobalJobQueueScope&) = delete;
    GlobalJobQueueScope& operator=(const GlobalJobQueueScope&) = delete;

private:
    bool m_Own;
};
