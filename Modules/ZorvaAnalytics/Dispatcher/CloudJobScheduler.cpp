#include "Modules/ZorvaAnalytics/Dispatcher/CloudJobScheduler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

bool CloudJobScheduler::Start()
{
    if (m_Started)
        return false;
    // The queue keeps no fixed job table: its nodes come from pools, so the capacity is only the upper
    // bound the pipeline is sized for.
    m_Queue = ZORVA_NEW_ALIGNED(JobQueue, kMemCloudService, 64)(1, JobQueue::kWorkerTempBlockSize, -1, 0, "CloudJob",
                                                              "Worker");
    m_Queue->SetWorkerPriority(kWorkerPriority);
    m_Started = 1;
    return true;
}

bool CloudJobScheduler::Stop()
{
    if (!m_Started)
        return false;
    m_Started = 0;
    m_Queue->Shutdown(JobQueue::kQuitWhenDrained);
    ZORVA_DELETE(m_Queue, kMemCloudService);
    m_Queue = nullptr;
    return true;
}

bool CloudJobScheduler::Schedule(JobFunc function, void* data)
{
    if (m_Queue != nullptr)
        m_Queue->ScheduleJob(function, data, JobFence(), kJobQueueKickToWorkers);
    return true;
}
