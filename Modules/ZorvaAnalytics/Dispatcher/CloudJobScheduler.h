#pragma once
// The analytics pipeline's own worker: one thread ("CloudJob.Worker 0") that runs every producer and
// dispatcher job and the asynchronous file reads, one after another.

#include "Runtime/Jobs/JobTypes.h"

class JobQueue;

class CloudJobScheduler
{
public:
    static constexpr int kJobCapacity = 0x8000;
    static constexpr int kWorkerPriority = 1;

    CloudJobScheduler() = default;
    ~CloudJobScheduler() { Stop(); }
    CloudJobScheduler(const CloudJobScheduler&) = delete;
    CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;

    bool Start();
    // Runs the jobs still queued, then ends the worker.
    bool Stop();
    bool Schedule(JobFunc function, void* data);
    bool IsStarted() const { return m_Started != 0; }
    JobQueue* GetQueue() const { return m_Queue; }

private:
    unsigned char m_Started = 0;
    JobQueue* m_Queue = nullptr;
};
