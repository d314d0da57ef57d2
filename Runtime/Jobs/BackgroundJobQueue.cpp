/*
 * Pairs a job queue for background work with a queue of callbacks for the main thread. Callback
 * nodes move from the free stack to the pending queue and back, and each free node owns a record
 * that is allocated once and then reused. One global instance serves the process.
 */
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"

namespace
{
BackgroundJobQueue* g_BackgroundJobQueue = nullptr;
}

BackgroundJobQueue::BackgroundJobQueue() : m_Label(kMemThread)
{
    // With -1 as first processor, no worker is tied to a single processor.
    m_Queue = ZORVA_NEW_ALIGNED(JobQueue, kMemJobScheduler, 64)(kWorkerCount, kWorkerTempBlockSize, -1, 2,
                                                                "Background Job", "Worker");
    m_Queue->SetWorkerPriority(Thread::kLowestPriority);
    m_MainThreadJobs = AtomicQueue::Create(m_Label);
    m_FreeNodes = AtomicStack::Create();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    // The workers finish the queued jobs and exit first: a job may still schedule a main-thread
    // callback, which needs the queue and stack below.
    m_Queue->Shutdown(JobQueue::kQuitWhenDrained);
    ZORVA_DELETE(m_Queue, kMemJobScheduler);
    // Callbacks never run by the main thread are dropped.
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
        m_FreeNodes->Push(node);
    // A dequeued node carries the record of its successor; the record of each free node is its own.
    while (AtomicNode* node = m_FreeNodes->Pop())
    {
        // The record goes before the node, which holds the only pointer to it.
        ZORVA_FREE(m_Label, node->Data(0));
        ZORVA_FREE(m_Label, node);
    }
    AtomicQueue::Destroy(m_MainThreadJobs, m_Label);
    AtomicStack::Destroy(m_FreeNodes);
}

JobFence BackgroundJobQueue::ScheduleJob(JobFunc function, void* userData, JobFence dependency, int flags)
{
    return m_Queue->ScheduleJob(function, userData, dependency, flags);
}

void BackgroundJobQueue::ScheduleMainThreadJob(MainThreadCallback callback, void* userData)
{
    AtomicNode* node = m_FreeNodes->Pop();
    if (!node)
    {
        node = static_cast<AtomicNode*>(ZORVA_MALLOC_ALIGNED(m_Label, sizeof(AtomicNode), 16));
        node->SetData(0, ZORVA_MALLOC(m_Label, sizeof(CallbackRecord)));
    }
    CallbackRecord* record = static_cast<CallbackRecord*>(node->Data(0));
    record->callback = callback;
    record->userData = userData;
    m_MainThreadJobs->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    // A callback that schedules another one extends this loop: the new one runs before the call
    // returns.
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
    {
        CallbackRecord* record = static_cast<CallbackRecord*>(node->Data(0));
        record->callback(record->userData);
        // Only now may another thread take the node and overwrite its record.
        m_FreeNodes->Push(node);
    }
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return g_BackgroundJobQueue;
}

void CreateBackgroundJobQueue()
{
    if (!g_BackgroundJobQueue)
        g_BackgroundJobQueue = ZORVA_NEW(BackgroundJobQueue, kMemThread)();
}

void DestroyBackgroundJobQueue()
{
    ZORVA_DELETE(g_BackgroundJobQueue, kMemThread);
    g_BackgroundJobQueue = nullptr;
}
