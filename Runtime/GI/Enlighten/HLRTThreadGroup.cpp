/*
 * Runs one task record per worker thread and blocks the caller until the workers have finished.
 * Run stores the item, rearms done and signals start; the worker runs the task loop, clears the
 * item, rearms start and signals done. CreateThreads comes before any parallel Run, and
 * StopThreads joins the threads before it frees the records they use.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

struct HLRTWorkerRecord
{
    Thread* thread = nullptr;
    Enlighten::TaskRecord* item = nullptr;
    Semaphore start;
    Semaphore done;
};

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(threadCount < 1 ? 1 : threadCount), m_Threads(kMemDynamicArray), m_Records(kMemDynamicArray)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    StopThreads();
}

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    return ZORVA_NEW(HLRTThreadGroup, kMemGI)(threadCount);
}

void HLRTThreadGroup::Release()
{
    ZORVA_DELETE(this, kMemGI);
}

void HLRTThreadGroup::CreateThreads()
{
    // Workers of an earlier call are joined and freed first, so a repeated call replaces them.
    StopThreads();
    m_Threads.resize_initialized(size_t(m_ThreadCount), nullptr);
    m_Records.resize_initialized(size_t(m_ThreadCount), nullptr);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[size_t(i)] = ZORVA_NEW(Thread, kMemGI);
        m_Records[size_t(i)] = ZORVA_NEW(HLRTWorkerRecord, kMemGI);
    }
    PrintConsole("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        HLRTWorkerRecord& record = *m_Records[size_t(i)];
        record.item = nullptr;
        record.thread = m_Threads[size_t(i)];
        record.start.Reset();
        record.thread->SetName("EnlightenWorker");
        record.thread->Run(&HLRTThreadGroup::WorkerMain, &record);
    }
}

void HLRTThreadGroup::StopThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        Thread* thread = m_Threads[i];
        if (thread == nullptr)
            continue;
        // The quit flag is visible before the worker wakes, so it never waits again for work that will not come.
        thread->SignalQuit();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (m_Records[i] != nullptr)
            m_Records[i]->start.Signal();
        thread->WaitForExit(false);
    }
    // Freeing starts after the loop above has joined the workers, since a running one still reads
    // its Thread and record.
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        ZORVA_DELETE(m_Threads[i], kMemGI);
        m_Threads[i] = nullptr;
    }
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        ZORVA_DELETE(m_Records[i], kMemGI);
        m_Records[i] = nullptr;
    }
}

void HLRTThreadGroup::Run(Enlighten::TaskRecord* records, const char*)
{
    // Without threads (never created, or stopped) the caller runs every record itself, so that no phase is lost.
    if (m_Records.empty() || m_Records[0] == nullptr)
    {
        // As in the threaded path, records must hold m_ThreadCount entries.
        for (int32_t i = 0; i < m_ThreadCount; ++i)
            Enlighten::RunTaskLoop(records[i]);
        return;
    }
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        HLRTWorkerRecord& record = *m_Records[i];
        record.item = records + i;
        // Rearmed before start is signalled: a fast worker could otherwise signal done before the
        // Reset, and the wait below would miss it.
        record.done.Reset();
        record.start.Signal();
    }
    for (size_t i = 0; i < m_Records.size(); ++i)
        m_Records[i]->done.Wait();
}

void* HLRTThreadGroup::WorkerMain(void* data)
{
    HLRTWorkerRecord& record = *static_cast<HLRTWorkerRecord*>(data);
    Thread& thread = *record.thread;
    thread.SetPriority(Thread::kBelowNormalPriority);
    PrintConsole("  Thread -> id: %llx -> priority: %d \n",
                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(
                       reinterpret_cast<void*>(Thread::GetCurrentThreadID()))),
                   thread.GetPriority());
    while (!thread.IsQuitSignaled())
    {
        record.start.Wait();
        // StopThreads wakes workers through the same semaphore, so the quit flag is read again
        // before any item is run.
        if (thread.IsQuitSignaled())
            break;
        if (record.item != nullptr)
            Enlighten::RunTaskLoop(*record.item);
        // The item and start are cleared before done is signalled, because the caller may then
        // hand over the next item at once; clearing them later could wipe out that new work.
        record.item = nullptr;
        record.start.Reset();
        record.done.Signal();
    }
    return nullptr;
}
