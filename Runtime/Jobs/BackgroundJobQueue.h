#pragma once
// Long-running work on a queue of its own (16 workers at the lowest priority), and callbacks that any
// thread hands back to the main thread, which runs them in order at its player-loop slot.

#include "Runtime/Jobs/Internal/JobQueue.h"

class BackgroundJobQueue
{
public:
    typedef void (*MainThreadCallback)(void* userData);
    static constexpr int kWorkerCount = 16;
    static constexpr uint32_t kWorkerTempBlockSize = 32 * 1024;

    BackgroundJobQueue();
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    JobFence ScheduleJob(JobFunc function, void* userData, JobFence dependency = JobFence(), int flags = 0);
    bool IsFenceDone(const JobFence& fence) const { return m_Queue->IsFenceDone(fence); }
    // Any thread.
    void ScheduleMainThreadJob(MainThreadCallback callback, void* userData);
    // Main thread only: runs every queued callback in order.
    void ExecuteMainThreadJobs();

    JobQueue& GetQueue() { return *m_Queue; }

private:
    struct CallbackRecord
    {
        MainThreadCallback callback;
        void* userData;
    };

    JobQueue* m_Queue;
    AtomicQueue* m_MainThreadJobs;
    AtomicStack* m_FreeNodes;
    MemLabelId m_Label;
};

BackgroundJobQueue* GetBackgroundJobQueue();
void CreateBackgroundJobQueue();
void DestroyBackgroundJobQueue();
