#include "Runtime/Jobs/Internal/JobQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <sched.h>
#include <unistd.h>

namespace
{
const char* const kSourceFile = "Runtime/Jobs/Internal/JobQueue";

// Pools of group nodes and job nodes, and the dummies of the queues of job queues that went (a queue's dummy is a
// node that was queued, so it may be any queue's): nodes cycle through them and are freed only by DestroyGlobal
// once no job queue is left, so a thread holding a stale pointer always reads valid memory.
AtomicStack* g_GroupPool = nullptr;
AtomicStack* g_JobPool = nullptr;
AtomicStack* g_DummyPool = nullptr;
std::atomic<int> g_LiveQueues{0};
JobQueue* g_JobQueue = nullptr;
int g_ProcessorCountOverride = 0;

ThreadSpecificValue<Semaphore*> t_WaitSemaphore;
thread_local int t_JobSlot = 0;
// The function of the last job this thread ran when it was a loop's job without the eager wake, else null.
thread_local const void* t_LastQuietLoop = nullptr;

// Jobs with a home come in rows of one function, a component's update each: the estimate their kicks weigh is
// smoothed over many of them, and one in kKeyedJobsPerTiming, or the first of another function, keeps it as
// good as all would. Each timing costs two clock reads, and its note stores to a line that every thread running
// such jobs writes too, which goes back and forth between their cores with every job.
constexpr unsigned kKeyedJobsPerTiming = 4;
thread_local const void* t_LastTimedKeyedFunction = nullptr;
thread_local unsigned t_KeyedJobsUntilTiming = 0;

bool TimesKeyedJob(const void* function)
{
    if (function != t_LastTimedKeyedFunction || t_KeyedJobsUntilTiming == 0)
    {
        t_LastTimedKeyedFunction = function;
        t_KeyedJobsUntilTiming = kKeyedJobsPerTiming - 1;
        return true;
    }
    --t_KeyedJobsUntilTiming;
    return false;
}

// The function of a waiter node that wakes a blocked thread instead of running a job.
void SignalSemaphoreJob(void* semaphore)
{
    static_cast<Semaphore*>(semaphore)->Signal();
}

void NoOpJob(void*) {}

JobFunc FunctionOf(const JobInfo* job)
{
    return reinterpret_cast<JobFunc>(job->_data[0]);
}
uint32_t IndexWordOf(const JobInfo* job)
{
    return (uint32_t)(uintptr_t)job->_data[2];
}

void FreeGroupNode(AtomicNode* node)
{
    JobGroup* group = static_cast<JobGroup*>(node->Data(0));
    if (group->dependencies)
        ZORVA_FREE(MemLabelId((MemLabelIdentifier)group->dependencyLabel), group->dependencies);
    if (group->ownJob)
        ZORVA_FREE(kMemThread, group->ownJob);
    group->~JobGroup();
    ZORVA_FREE(kMemThread, group);
    ZORVA_FREE(kMemThread, node);
}

void FreeJobNode(AtomicNode* node)
{
    ZORVA_FREE(kMemThread, node);
}

// A thread's own free nodes in front of a shared pool. Most nodes are taken and given back by the same few
// threads: through the shared pool alone, its top word would move between their cores on every job, which
// cost more than the job itself. A thread takes the whole pool at once when it runs out and gives back half
// of its nodes once it holds too many.
struct NodeCache
{
    static constexpr int kMost = 256;

    AtomicNode* first = nullptr;
    // The nodes this thread gave and still holds: never more than it holds. The chain taken from the pool is
    // not counted: its nodes were last written on other cores, and a walk over them to count them cost a miss
    // each, more than the scheduling it served (the thread that schedules takes nodes that workers gave).
    int count = 0;

    AtomicNode* Take(AtomicStack* pool)
    {
        if (!first && pool)
        {
            first = pool->PopAll();
            count = 0;
        }
        AtomicNode* node = first;
        if (node)
        {
            first = node->Next();
            if (count > 0)
                --count;
        }
        return node;
    }

    void Give(AtomicStack* pool, AtomicNode* node, void (*release)(AtomicNode*))
    {
        node->SetNext(first);
        first = node;
        if (++count <= kMost)
            return;
        AtomicNode* last = first;
        for (int i = 1; i < kMost / 2; ++i)
            last = last->Next();
        AtomicNode* kept = last->Next();
        last->SetNext(nullptr);
        if (pool)
            pool->PushAll(first, last);
        else
            Drop(first, release);
        first = kept;
        count -= kMost / 2;
    }

    // Back to the pool (or freed when there is none): the thread ends or the pools go.
    void Flush(AtomicStack* pool, void (*release)(AtomicNode*))
    {
        if (!first)
            return;
        if (pool)
        {
            AtomicNode* last = first;
            while (AtomicNode* next = last->Next())
                last = next;
            pool->PushAll(first, last);
        }
        else
            Drop(first, release);
        first = nullptr;
        count = 0;
    }

    static void Drop(AtomicNode* node, void (*release)(AtomicNode*))
    {
        while (node)
        {
            AtomicNode* next = node->Next();
            release(node);
            node = next;
        }
    }
};

struct ThreadNodeCaches
{
    NodeCache groups;
    NodeCache jobs;

    void Flush()
    {
        groups.Flush(g_GroupPool, &FreeGroupNode);
        jobs.Flush(g_JobPool, &FreeJobNode);
    }
    ~ThreadNodeCaches() { Flush(); }
};

thread_local ThreadNodeCaches t_NodeCaches;

JobInfo* AllocateJobInfo()
{
    if (AtomicNode* node = t_NodeCaches.jobs.Take(g_JobPool))
        return static_cast<JobInfo*>(node);
    JobInfo* job = static_cast<JobInfo*>(ZORVA_MALLOC_ALIGNED(kMemThread, sizeof(JobInfo), 16));
    job->_data[2] = nullptr;
    return job;
}

bool IsOwnJob(const JobInfo* job)
{
    return ((uint32_t)(uintptr_t)job->_data[2] & JobInfo::kOwnJobBit) != 0;
}

// A group's own job stays with the group.
void ReleaseJobInfo(JobInfo* job)
{
    if (!IsOwnJob(job))
        t_NodeCaches.jobs.Give(g_JobPool, job, &FreeJobNode);
}

void ReleaseJobInfos(JobInfo* first)
{
    while (first)
    {
        JobInfo* next = static_cast<JobInfo*>(first->Next());
        ReleaseJobInfo(first);
        first = next;
    }
}

// Groups still queued (kicked but never started) go back to the pool with their jobs.
template <class FreeGroupFunction> void DrainGroupQueue(AtomicQueue* queue, const FreeGroupFunction& freeGroup)
{
    while (AtomicNode* node = queue->Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(node->Data(0));
        group->node = node;
        AtomicPointerPair head = group->head.Load();
        if (head.pointer && (head.tag & 1) == 0 && group->head.CompareExchange(head, {nullptr, head.tag + 2}))
            ReleaseJobInfos(static_cast<JobInfo*>(head.pointer));
        freeGroup(group);
    }
}

Semaphore* GetWaitSemaphore()
{
    Semaphore* semaphore = t_WaitSemaphore.Get();
    if (!semaphore)
    {
        semaphore = ZORVA_NEW_ALIGNED(Semaphore, kMemThread, 16)();
        t_WaitSemaphore.Set(semaphore);
    }
    return semaphore;
}
} // namespace

struct JobQueue::Worker
{
    Thread thread;
    JobQueue* queue;
    // Signalled by the thread that took this worker out of the sleepers, or at shutdown.
    LightweightSemaphore wake{0, 1};
};

// ---- global queue

int GetJobQueueProcessorCount()
{
    if (g_ProcessorCountOverride > 0)
        return g_ProcessorCountOverride;
    // The processors this process may run on: a process limited to some cores gets no workers for the others.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    {
        const int available = CPU_COUNT(&allowed);
        if (available > 0)
            return available;
    }
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? (int)count : 1;
}

void SetJobQueueProcessorCountOverride(int count)
{
    g_ProcessorCountOverride = count;
}

void JobQueue::CreateGlobal(const char* groupName, const char* threadName, int workerCount)
{
    if (g_JobQueue)
        return;
    if (!g_GroupPool)
        g_GroupPool = AtomicStack::Create();
    if (!g_JobPool)
        g_JobPool = AtomicStack::Create();
    if (workerCount == -1)
        workerCount = GetJobQueueProcessorCount() - 1;
    workerCount = std::max(1, std::min(workerCount, kMaxWorkers));
    g_JobQueue = ZORVA_NEW_ALIGNED(JobQueue, kMemJobScheduler, 64)(workerCount, kWorkerTempBlockSize, -1, 3, groupName,
                                                                   threadName);
}

void JobQueue::DestroyGlobal()
{
    ZORVA_DELETE(g_JobQueue, kMemJobScheduler);
    g_JobQueue = nullptr;
    // The workers gave their nodes back as they ended; this thread gives its own before the pools go. The workers
    // of a job queue still running may hold stale pointers into the pools: they go with the last queue only.
    t_NodeCaches.Flush();
    if (g_LiveQueues.load() != 0)
        return;
    if (g_DummyPool)
    {
        NodeCache::Drop(g_DummyPool->PopAll(), &FreeJobNode);
        AtomicStack::Destroy(g_DummyPool);
        g_DummyPool = nullptr;
    }
    if (g_GroupPool)
    {
        NodeCache::Drop(g_GroupPool->PopAll(), &FreeGroupNode);
        AtomicStack::Destroy(g_GroupPool);
        g_GroupPool = nullptr;
    }
    if (g_JobPool)
    {
        NodeCache::Drop(g_JobPool->PopAll(), &FreeJobNode);
        AtomicStack::Destroy(g_JobPool);
        g_JobPool = nullptr;
    }
}

void JobQueue::RestartGlobal(int workerCount)
{
    if (workerCount == -1)
        workerCount = GetJobQueueProcessorCount() - 1;
    workerCount = std::max(1, std::min(workerCount, kMaxWorkers));
    if (g_JobQueue && g_JobQueue->GetWorkerCount() == workerCount)
        return;
    // The pools stay: a fence kept elsewhere still reads a valid group, whose tag has moved on.
    ZORVA_DELETE(g_JobQueue, kMemJobScheduler);
    g_JobQueue = nullptr;
    CreateGlobal("Job", "Worker", workerCount);
}

JobQueue* GetJobQueue()
{
    return g_JobQueue;
}

bool JobQueueExists()
{
    return g_JobQueue != nullptr;
}

int GetJobQueueThreadCount()
{
    return g_JobQueue ? g_JobQueue->GetWorkerCount() : 0;
}

// ---- life

JobQueue::JobQueue(int workerCount, uint32_t threadBlockSize, int firstProcessor, int, const char* groupName,
                   const char* threadName)
    : m_WorkerCount(std::max(1, std::min(workerCount, kMaxWorkers))), m_ParkSemaphore(0, m_WorkerCount)
{
    g_LiveQueues.fetch_add(1);
    if (!g_GroupPool)
        g_GroupPool = AtomicStack::Create();
    if (!g_JobPool)
        g_JobPool = AtomicStack::Create();
    if (!g_DummyPool)
        g_DummyPool = AtomicStack::Create();
    m_JobStack = AtomicStack::Create();
    m_GroupQueue = AtomicQueue::Create(kMemThread, g_DummyPool->Pop());
    for (int slot = 0; slot <= m_WorkerCount; ++slot)
        m_HomeQueues[slot] = AtomicQueue::Create(kMemThread, g_DummyPool->Pop());
    JobGroup* idle = CreateGroup(0, JobFence());
    m_IdleFence = JobFence{idle, (uint32_t)(idle->head.LoadTag() + 2)};
    m_ActiveLimit.store(m_WorkerCount);
    // Each idle loop of the boot option is a short burst of processor yield hints: some microseconds in all,
    // about the time a thread that schedules jobs in a row takes from one to the next.
    static BootConfigParameter<int> s_IdleLoops("max-num-loops-no-job-before-going-idle", 10);
    m_IdleSpins = std::max(0, s_IdleLoops.Get()) * kSpinsPerIdleLoop;

    m_Workers =
        static_cast<Worker*>(ZORVA_MALLOC_ALIGNED(kMemDynamicArray, sizeof(Worker) * m_WorkerCount, alignof(Worker)));
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        Worker* worker = new (&m_Workers[i]) Worker();
        worker->queue = this;
        char name[128];
        snprintf(name, sizeof(name), "%s.%s %d", groupName, threadName, i);
        worker->thread.SetName(name);
        worker->thread.SetTempAllocatorBlockSize(threadBlockSize);
        int mask = firstProcessor < 0 ? -1 : (int)(1u << ((firstProcessor + i) % 32));
        worker->thread.Run(WorkerLoop, worker, 0, mask);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitNow);
}

void JobQueue::Shutdown(int mode)
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;
    m_QuitMode.store(mode, std::memory_order_release);
    m_ActiveLimit.store(m_WorkerCount);
    m_ParkSemaphore.Signal(m_WorkerCount);
    // Every woken worker counts as searching, these too. A worker not asleep keeps the signal and sees the quit.
    m_SearchingWorkers.fetch_add(m_WorkerCount);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].wake.Signal(1);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].thread.WaitForExit(true);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].~Worker();
    ZORVA_FREE(kMemDynamicArray, m_Workers);
    m_Workers = nullptr;
    FreeGroup(m_IdleFence.group);
    // Kept groups still queued go with the queues below, the others now.
    for (std::atomic<JobGroup*>& kept : m_KeptGroups)
        if (JobGroup* group = kept.exchange(nullptr))
            ReleaseKeptGroup(group);
    const auto freeGroup = [this](JobGroup* group) { FreeGroup(group); };
    DrainGroupQueue(m_GroupQueue, freeGroup);
    for (int slot = 0; slot <= m_WorkerCount; ++slot)
        DrainGroupQueue(m_HomeQueues[slot], freeGroup);
    while (AtomicNode* job = m_JobStack->Pop())
        ReleaseJobInfo(static_cast<JobInfo*>(job));
    // A queue's dummy was a group's node, queued here or in another job queue: it goes to the pool for the next
    // queue, never to the allocator, as the workers of another queue may still read it.
    g_DummyPool->Push(AtomicQueue::DestroyKeepingDummy(m_GroupQueue, kMemThread));
    for (int slot = 0; slot <= m_WorkerCount; ++slot)
    {
        g_DummyPool->Push(AtomicQueue::DestroyKeepingDummy(m_HomeQueues[slot], kMemThread));
        m_HomeQueues[slot] = nullptr;
    }
    AtomicStack::Destroy(m_JobStack);
    m_GroupQueue = nullptr;
    m_JobStack = nullptr;
    g_LiveQueues.fetch_sub(1);
}

void JobQueue::SetWorkerPriority(int priority)
{
    for (int i = 0; i < m_WorkerCount && m_Workers; ++i)
        m_Workers[i].thread.SetPriority(priority);
}

Thread* JobQueue::GetWorkerThread(int index)
{
    return m_Workers && index >= 0 && index < m_WorkerCount ? &m_Workers[index].thread : nullptr;
}

// ---- groups

JobGroup* JobQueue::CreateGroup(unsigned jobCount, JobFence dependency)
{
    JobGroup* group;
    AtomicNode* node = t_NodeCaches.groups.Take(g_GroupPool);
    if (node)
    {
        group = static_cast<JobGroup*>(node->Data(0));
    }
    else
    {
        node = static_cast<AtomicNode*>(ZORVA_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16));
        group = new (ZORVA_MALLOC_ALIGNED(kMemThread, sizeof(JobGroup), 16)) JobGroup();
        group->head.Clear();
        node->SetData(0, group);
    }
    node->SetNext(nullptr);
    group->node = node;

    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    if (jobCount == 1)
    {
        if (!group->ownJob)
        {
            JobInfo* job = AllocateJobInfo();
            job->_data[2] = (void*)(uintptr_t)JobInfo::kOwnJobBit;
            group->ownJob = job;
        }
        first = last = group->ownJob;
        first->group = group;
        first->SetNext(nullptr);
    }
    for (unsigned i = jobCount == 1 ? 1 : 0; i < jobCount; ++i)
    {
        JobInfo* job = AllocateJobInfo();
        job->group = group;
        job->SetNext(nullptr);
        if (last)
            last->SetNext(job);
        else
            first = job;
        last = job;
    }
    group->lastJob = last;
    group->remaining.store(jobCount, std::memory_order_relaxed);
    group->completion = nullptr;
    group->completionData = nullptr;
    group->dependencies = nullptr;
    group->dependencyCount = 0;
    group->dependencyLabel = 0;
    group->manual = 0;
    group->dependency = dependency;
    group->home.store(-1, std::memory_order_relaxed);
    group->homeKey = nullptr;
    // The tag goes on across reuses, so fences of the group's earlier lives stay done.
    group->head.Store(first, group->head.LoadTag());
    return group;
}

void JobQueue::FreeGroup(JobGroup* group)
{
    if (group->dependencies)
    {
        ZORVA_FREE(MemLabelId((MemLabelIdentifier)group->dependencyLabel), group->dependencies);
        group->dependencies = nullptr;
    }
    t_NodeCaches.groups.Give(g_GroupPool, group->node, &FreeGroupNode);
}

JobFence JobQueue::KickGroup(JobGroup* group, int mode)
{
    AtomicPointerPair head = group->head.Load();
    if (!head.pointer)
    {
        FreeGroup(group);
        return JobFence();
    }
    JobFence fence{group, (uint32_t)(head.tag + 2)};
    int jobs =
        (int)(group->remaining.load(std::memory_order_relaxed) & JobGroup::kCountMask) - (group->completion ? 1 : 0);
    m_PendingJobs.fetch_add(jobs);
    if (mode & kJobQueueKickNow)
    {
        JobInfo* chain = static_cast<JobInfo*>(group->head.StoreTag(head.tag + 1));
        if (IsRealDependency(group->dependency))
        {
            AttachToDependency(group->dependency, chain, group->lastJob);
        }
        else
        {
            const int wake = WorkersWorthWaking(chain, jobs);
            m_JobStack->PushAll(chain, group->lastJob);
            WakeSleepers(wake);
        }
    }
    else
    {
        group->remaining.fetch_or(JobGroup::kQueueReference);
        m_GroupQueue->Enqueue(group->node);
    }
    WakeWorkers(jobs);
    return fence;
}

void JobQueue::WakeWorkers(int jobs)
{
    if (jobs <= 0)
        return;
    // A worker that is still searching takes the first job without a wake-up: waking a sleeper costs the
    // scheduling thread a system call and the woken one a context switch. The fence pairs with the searcher's
    // last look at the queues after it stopped searching, so that one of the two sees the other.
    // One wake-up here at most: the kicking thread usually waits for the group next and runs its jobs too, and
    // threads that keep finding work wake the next workers themselves (GrowIfBusy).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    WakeSearcher();
}

bool JobQueue::WakeSearcher(int most, int below)
{
    // The woken worker counts as searching from the signal on: until it runs, which on a loaded machine takes
    // tens of microseconds, the kicks that follow see a searcher on its way and wake nobody else (before, each
    // of them woke one more worker, which then found nothing and went back to sleep). The sleeper is taken
    // first: a count without a worker behind it would make others skip a wake that nobody then does.
    if (m_SearchingWorkers.load(std::memory_order_relaxed) >= most)
        return false;
    const int index = ClaimSleeper(below);
    if (index < 0)
        return false;
    int32_t searching = m_SearchingWorkers.load(std::memory_order_relaxed);
    do
    {
        if (searching >= most)
        {
            // Still asleep and signalled by nobody: back among the sleepers. The searchers counted find the work.
            m_Sleepers[index / 64].fetch_or(1ull << (index % 64));
            return false;
        }
    } while (!m_SearchingWorkers.compare_exchange_weak(searching, searching + 1));
    m_Workers[index].wake.Signal(1);
    return true;
}

int JobQueue::ClaimSleeper(int below)
{
    const int workers = std::min(below, m_WorkerCount);
    for (int word = 0; word * 64 < workers; ++word)
    {
        const int inWord = std::min(64, workers - word * 64);
        const uint64_t mask = inWord == 64 ? ~0ull : (1ull << inWord) - 1;
        uint64_t bits = m_Sleepers[word].load();
        while (bits & mask)
        {
            const int bit = __builtin_ctzll(bits & mask);
            if (m_Sleepers[word].compare_exchange_weak(bits, bits & ~(1ull << bit)))
                return word * 64 + bit;
        }
    }
    return -1;
}

bool JobQueue::ClaimWorker(int index)
{
    const uint64_t bit = 1ull << (index % 64);
    std::atomic<uint64_t>& word = m_Sleepers[index / 64];
    return (word.load() & bit) != 0 && (word.fetch_and(~bit) & bit) != 0;
}

void JobQueue::WakeClaimed(int index)
{
    m_SearchingWorkers.fetch_add(1);
    m_Workers[index].wake.Signal(1);
}

bool JobQueue::HasReadyWork() const
{
    return !m_JobStack->IsEmpty() || HasQueuedGroups();
}

bool JobQueue::HasSharedWork() const
{
    return !m_JobStack->IsEmpty() || !m_GroupQueue->IsEmpty();
}

JobFence JobQueue::ScheduleJob(JobFunc function, void* userData, JobFence dependency, int flags)
{
    if (dependency.IsEmpty() && !(flags & kJobQueueNoDefaultDependency))
        dependency = m_IdleFence;
    JobGroup* group = CreateGroup(1, dependency);
    group->lastJob->Set((void*)function, userData, 0, group);
    return KickGroup(group, flags & kJobQueueKickNow);
}

JobFence JobQueue::ScheduleJobForEach(JobForEachFunc function, void* userData, unsigned count, JobFunc completion,
                                      JobFence dependency, int flags)
{
    if (dependency.IsEmpty() && !(flags & kJobQueueNoDefaultDependency))
        dependency = m_IdleFence;
    return KickGroup(CreateForEachGroup(function, userData, count, completion, dependency, flags),
                     flags & kJobQueueKickNow);
}

JobGroup* JobQueue::CreateForEachGroup(JobForEachFunc function, void* userData, unsigned count, JobFunc completion,
                                       JobFence dependency, int flags)
{
    JobGroup* group = CreateGroup(count, dependency);
    const uint32_t bits = JobInfo::kForEachBit | ((flags & kJobQueueNoEagerWake) ? JobInfo::kNoEagerWakeBit : 0u);
    unsigned index = 0;
    for (JobInfo* job = static_cast<JobInfo*>(group->head.LoadPointer()); job;
         job = static_cast<JobInfo*>(job->Next()), ++index)
        job->Set((void*)function, userData, index | bits, group);
    if (completion && count > 0)
    {
        group->completion = completion;
        group->completionData = userData;
        group->remaining.fetch_add(1, std::memory_order_relaxed);
    }
    return group;
}

JobFence JobQueue::ScheduleDifferentJobs(const JobFunctionAndData* jobs, unsigned count, JobFence dependency, int flags)
{
    if (dependency.IsEmpty() && !(flags & kJobQueueNoDefaultDependency))
        dependency = m_IdleFence;
    JobGroup* group = CreateGroup(count, dependency);
    unsigned index = 0;
    for (JobInfo* job = static_cast<JobInfo*>(group->head.LoadPointer()); job;
         job = static_cast<JobInfo*>(job->Next()), ++index)
        job->Set((void*)jobs[index].function, jobs[index].userData, 0, group);
    return KickGroup(group, flags & kJobQueueKickNow);
}

JobFence JobQueue::ScheduleDependencies(const JobFence* fences, unsigned count, MemLabelId label)
{
    JobGroup* group = CreateGroup(count, JobFence());
    if (count == 0)
    {
        FreeGroup(group);
        return JobFence();
    }
    group->dependencies = static_cast<JobFence*>(ZORVA_MALLOC(label, sizeof(JobFence) * count));
    group->dependencyLabel = (uint16_t)label.identifier;
    group->dependencyCount = count;
    for (unsigned i = 0; i < count; ++i)
        group->dependencies[i] = fences[i];
    unsigned index = 0;
    for (JobInfo* job = static_cast<JobInfo*>(group->head.LoadPointer()); job;
         job = static_cast<JobInfo*>(job->Next()), ++index)
        job->Set((void*)&NoOpJob, nullptr, index, group);

    m_PendingJobs.fetch_add((int)count);
    uint64_t tag = group->head.LoadTag();
    JobInfo* job = static_cast<JobInfo*>(group->head.StoreTag(tag + 1));
    for (unsigned i = 0; i < count; ++i)
    {
        JobInfo* next = static_cast<JobInfo*>(job->Next());
        job->SetNext(nullptr);
        if (IsRealDependency(fences[i]))
            AttachToDependency(fences[i], job, job);
        else
            m_JobStack->Push(job);
        job = next;
    }
    WakeWorkers((int)count);
    return JobFence{group, (uint32_t)(tag + 2)};
}

JobGroup* JobQueue::CreateGroupForBatch(unsigned jobCount, JobFence dependency)
{
    JobGroup* group = CreateGroup(jobCount, dependency);
    group->remaining.fetch_or(JobGroup::kQueueReference);
    m_PendingJobs.fetch_add((int)jobCount);
    return group;
}

JobGroup* JobQueue::CreateForEachGroupForBatch(JobForEachFunc function, void* userData, unsigned count,
                                               JobFunc completion, JobFence dependency, int flags)
{
    JobGroup* group = CreateForEachGroup(function, userData, count, completion, dependency, flags);
    group->remaining.fetch_or(JobGroup::kQueueReference);
    m_PendingJobs.fetch_add((int)count);
    return group;
}

void JobQueue::KickGroupChain(JobGroup* first, JobGroup* last, int jobCount, bool callerWorksOn)
{
    // Groups with a home go to their thread's queue one by one, the others to the shared queue as one chain.
    AtomicNode* sharedFirst = nullptr;
    AtomicNode* sharedLast = nullptr;
    AtomicNode* end = last->node->Next();
    const auto homeOf = [this](AtomicNode* node) {
        const int home = static_cast<JobGroup*>(node->Data(0))->home.load(std::memory_order_relaxed);
        return home >= 0 && home <= m_WorkerCount ? home : -1;
    };
    int homed = 0;
    uint64_t keyedNanoseconds = 0;
    bool timed = true;
    const void* kickFunction = nullptr;
    // Groups per home slot: only the slots of this queue's threads are cleared, on the path of every kick.
    int queued[kMaxWorkers + 1];
    std::fill_n(queued, m_WorkerCount + 1, 0);
    for (AtomicNode* node = first->node; node != end; node = node->Next())
    {
        const JobGroup* group = static_cast<JobGroup*>(node->Data(0));
        if (const int home = homeOf(node); home >= 0)
        {
            ++homed;
            ++queued[home];
        }
        if (group->homeKey)
        {
            const void* function = group->lastJob->_data[0];
            const uint32_t cost = LastJobNanoseconds(function);
            timed = timed && cost != 0;
            keyedNanoseconds += cost;
            if (!kickFunction)
                kickFunction = function;
        }
    }
    if (homed == 0)
    {
        m_GroupQueue->EnqueueChain(first->node, last->node);
        WakeWorkers(jobCount);
        return;
    }
    // The sum of many jobs' estimates of one function carries each job's noise many times over: one job held up
    // by the machine moves the sum of 64 by milliseconds. A kick's sum is smoothed over its last kicks (by its
    // first keyed job's function), each within half and twice the estimate, lest such a job spread the homes
    // over more workers and the next frames' cold caches and wake-ups keep them flapping between counts.
    if (timed && kickFunction)
    {
        const uint64_t last = LastCost(m_KickCosts, kKickCostSlots, kickFunction);
        const uint64_t sample =
            last == 0 ? keyedNanoseconds : std::clamp<uint64_t>(keyedNanoseconds, last / 2, 2 * last);
        NoteCost(m_KickCosts, kKickCostSlots, kickFunction, sample, 7);
        keyedNanoseconds = LastCost(m_KickCosts, kKickCostSlots, kickFunction);
    }
    // Short jobs keep to a few workers: each woken one pays a wake and a sleep whatever it runs. A group whose
    // home is past them goes to the one of them with the fewest groups, and the homes follow who runs the jobs
    // from then on.
    const int lastHomeWorkers = m_HomeWorkers.load(std::memory_order_relaxed);
    const int homeWorkers =
        timed ? HomeWorkersWorth(keyedNanoseconds, lastHomeWorkers, callerWorksOn) : m_WorkerCount;
    if (lastHomeWorkers != homeWorkers)
        m_HomeWorkers.store(homeWorkers, std::memory_order_relaxed);
    uint64_t wanted[kSleeperWords] = {};
    bool forOthers = false;
    m_HomeQueued.fetch_add(homed);
    for (AtomicNode* node = first->node; node != end;)
    {
        AtomicNode* next = node->Next();
        if (int home = homeOf(node); home >= 0)
        {
            if (home > homeWorkers)
            {
                home = 1;
                for (int slot = 2; slot <= homeWorkers; ++slot)
                    if (queued[slot] < queued[home])
                        home = slot;
                ++queued[home];
                static_cast<JobGroup*>(node->Data(0))->home.store(home, std::memory_order_relaxed);
            }
            if (home > 0)
                wanted[(home - 1) / 64] |= 1ull << ((home - 1) % 64);
            else
                forOthers = true;
            m_HomeQueues[home]->Enqueue(node);
        }
        else
        {
            if (sharedLast)
                sharedLast->SetNext(node);
            else
                sharedFirst = node;
            sharedLast = node;
        }
        node = next;
    }
    if (sharedFirst)
        m_GroupQueue->EnqueueChain(sharedFirst, sharedLast);
    // Each home worker is woken by name if it sleeps; one awake finds its queue before it sleeps (it looks after
    // it marked itself asleep, this thread after it queued: one of the two sees the other).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int woken = 0;
    for (int word = 0; word < kSleeperWords; ++word)
        for (uint64_t bits = wanted[word]; bits != 0; bits &= bits - 1)
        {
            const int index = word * 64 + __builtin_ctzll(bits);
            if (ClaimWorker(index))
            {
                WakeClaimed(index);
                ++woken;
            }
        }
    // The shared queue's groups wake a searcher as any kick does. Those queued for the threads that are not
    // workers are run by the one that waits for them, or by a worker awake: one is woken when none is.
    if (sharedFirst || (forOthers && woken == 0 && m_ActiveWorkers.load() == 0))
        WakeSearcher();
}

int JobQueue::HomeWorkersWorth(uint64_t nanoseconds, int last, bool callerWorksOn) const
{
    // The bar weighs a wake against work the kicking thread would share: one that works on first leaves its
    // share to one worker more, counted apart so that the count of the workers the work is worth keeps its
    // hysteresis.
    if (callerWorksOn)
        return std::min(m_WorkerCount, HomeWorkersWorth(nanoseconds, last - 1) + 1);
    const uint64_t bar = kWorthWakingNanoseconds;
    // The last count stays while the work stays near it: run times vary from frame to frame, and a count that
    // went back and forth would fold homes onto other workers and move their data each time. It stays only up
    // from its own worth, not below: jobs spread over more workers run slower on their colder caches, and a
    // count kept below its worth would hold itself up by that alone.
    if (last >= 1 && last <= m_WorkerCount && nanoseconds >= (uint64_t)last * bar &&
        (last == m_WorkerCount || nanoseconds * 4 < (uint64_t)(last + 1) * bar * 5))
        return last;
    return (int)std::max<uint64_t>(1, std::min<uint64_t>(m_WorkerCount, nanoseconds / bar));
}

int JobQueue::OwnSlot() const
{
    // A worker of a queue that was replaced has no slot in this one.
    return t_JobSlot <= m_WorkerCount ? t_JobSlot : 0;
}

namespace
{
// Keys are often neighbouring small objects: a multiplicative hash spreads them over the slots, where the
// address bits alone would put every object within 16 bytes into one slot.
int HomeSlotOf(const void* key)
{
    const uint64_t bits = reinterpret_cast<uintptr_t>(key);
    return (int)((bits * 0x9E3779B97F4A7C15ull) >> (64 - JobQueue::kHomeSlotBits));
}

uint64_t HomeKeyBits(const void* key)
{
    return (uint64_t)reinterpret_cast<uintptr_t>(key) & 0x00FFFFFFFFFFFFFFull;
}
} // namespace

int JobQueue::HomeOf(const void* key) const
{
    // A key sits in one of a few slots from its hash on: two keys of one hash would otherwise take the slot
    // from each other every frame, and both would lose their homes.
    const int first = HomeSlotOf(key);
    for (int probe = 0; probe < kHomeProbes; ++probe)
    {
        const uint64_t entry = m_Homes[(first + probe) & (kHomeSlots - 1)].load(std::memory_order_relaxed);
        if ((entry & 0xFF) != 0 && (entry >> 8) == HomeKeyBits(key))
            return (int)(entry & 0xFF) - 1;
    }
    return -1;
}

void JobQueue::NoteHome(const void* key, int slot)
{
    const uint64_t entry = (HomeKeyBits(key) << 8) | (uint64_t)(slot + 1);
    const int first = HomeSlotOf(key);
    // Its own slot, else the first free one, else the first: racing threads may lose a note, which only costs
    // the key its home for a frame.
    int chosen = -1;
    for (int probe = 0; probe < kHomeProbes; ++probe)
    {
        const int index = (first + probe) & (kHomeSlots - 1);
        const uint64_t held = m_Homes[index].load(std::memory_order_relaxed);
        if ((held & 0xFF) != 0 && (held >> 8) == HomeKeyBits(key))
        {
            chosen = index;
            break;
        }
        if (chosen < 0 && (held & 0xFF) == 0)
            chosen = index;
    }
    std::atomic<uint64_t>& home = m_Homes[chosen >= 0 ? chosen : first];
    if (home.load(std::memory_order_relaxed) != entry)
        home.store(entry, std::memory_order_relaxed);
}

void JobQueue::SetGroupHome(JobGroup* group, const void* key)
{
    // Stored only when changed: a kept group's line then stays in the caches of the threads that read it.
    if (group->homeKey != key)
        group->homeKey = key;
    const int home = key != nullptr ? HomeOf(key) : -1;
    if (group->home.load(std::memory_order_relaxed) != home)
        group->home.store(home, std::memory_order_relaxed);
}

JobGroup* JobQueue::CreateKeyedGroupForBatch(JobFunc function, void* userData, JobFence dependency, const void* key)
{
    std::atomic<JobGroup*>& slot = m_KeptGroups[HomeSlotOf(key)];
    JobGroup* group = slot.exchange(nullptr, std::memory_order_acquire);
    if (group)
    {
        // Done, and held by nothing but the table: no queue node of it is left and no thread reads its jobs.
        const AtomicPointerPair head = group->head.Load();
        const bool idle = group->homeKey == key && head.pointer == nullptr && (head.tag & 1) == 0 &&
                          group->remaining.load(std::memory_order_acquire) == JobGroup::kKeptReference;
        if (!idle)
        {
            ReleaseKeptGroup(group);
            group = nullptr;
        }
    }
    if (group)
    {
        // The same values as last time are not stored again.
        JobInfo* job = group->ownJob;
        if (FunctionOf(job) != function || job->_data[1] != userData || (IndexWordOf(job) & ~JobInfo::kOwnJobBit) != 0 ||
            job->group != group)
            job->Set((void*)function, userData, 0, group);
        if (job->Next() != nullptr)
            job->SetNext(nullptr);
        group->node->SetNext(nullptr);
        if (!(group->dependency == dependency))
            group->dependency = dependency;
        group->remaining.store(1u | JobGroup::kKeptReference | JobGroup::kQueueReference, std::memory_order_relaxed);
        group->head.Store(job, group->head.LoadTag());
        m_PendingJobs.fetch_add(1);
    }
    else
    {
        group = CreateGroupForBatch(1, dependency);
        group->lastJob->Set((void*)function, userData, 0, group);
        group->remaining.fetch_or(JobGroup::kKeptReference);
    }
    SetGroupHome(group, key);
    if (JobGroup* other = slot.exchange(group, std::memory_order_release))
        ReleaseKeptGroup(other);
    return group;
}

void JobQueue::ReleaseKeptGroup(JobGroup* group)
{
    if (group->remaining.fetch_sub(JobGroup::kKeptReference) - JobGroup::kKeptReference != 0)
        return;
    // The finishing thread may still be between its last count and the exchange of the head.
    while (group->head.LoadTag() & 1)
        Thread::YieldProcessor();
    FreeGroup(group);
}

bool JobQueue::HasQueuedGroups() const
{
    if (!m_GroupQueue->IsEmpty())
        return true;
    if (m_HomeQueued.load() <= 0)
        return false;
    for (int slot = 0; slot <= m_WorkerCount; ++slot)
        if (!m_HomeQueues[slot]->IsEmpty())
            return true;
    return false;
}

AtomicNode* JobQueue::DequeueGroup()
{
    const int own = OwnSlot();
    const bool homed = m_HomeQueued.load(std::memory_order_relaxed) > 0;
    if (homed)
        if (AtomicNode* node = DequeueHomeGroup(own))
            return node;
    if (AtomicNode* node = m_GroupQueue->Dequeue())
        return node;
    if (homed)
        for (int k = 1; k <= m_WorkerCount; ++k)
            if (AtomicNode* node = DequeueHomeGroup((own + k) % (m_WorkerCount + 1)))
                return node;
    return nullptr;
}

AtomicNode* JobQueue::DequeueHomeGroup(int slot, bool (*test)(void* payload))
{
    AtomicNode* node = m_HomeQueues[slot]->DequeueIf(test);
    if (node)
        m_HomeQueued.fetch_sub(1, std::memory_order_relaxed);
    return node;
}

// ---- running

int JobQueue::ExecuteJob(JobInfo* job, uint64_t finalTag, uint32_t decrement)
{
    m_PendingJobs.fetch_sub(1);
    JobGroup* group = job->group;
    // Read before the count drops: once another thread finishes the group it may be reused.
    bool hasCompletion = group->completion != nullptr;
    uint32_t indexWord = IndexWordOf(job);
    t_LastQuietLoop = (indexWord & JobInfo::kNoEagerWakeBit) ? job->_data[0] : nullptr;
    if (indexWord & JobInfo::kForEachBit)
    {
        const JobForEachFunc function = reinterpret_cast<JobForEachFunc>(job->_data[0]);
        const auto start = std::chrono::steady_clock::now();
        function(job->_data[1], indexWord & JobInfo::kIndexMask);
        NoteJobNanoseconds(job->_data[0], (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
    }
    else if (group->homeKey && group->home.load(std::memory_order_relaxed) == OwnSlot() &&
             TimesKeyedJob(job->_data[0]))
    {
        // The run time of jobs with a home decides how many workers their next kick goes to: only runs at home
        // count, as a job taken by another thread runs slower on data that moved, and a count of workers built
        // on those runs would move more data still.
        const auto start = std::chrono::steady_clock::now();
        FunctionOf(job)(job->_data[1]);
        NoteJobNanoseconds(job->_data[0], (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
    }
    else
        FunctionOf(job)(job->_data[1]);

    uint32_t remaining = group->remaining.fetch_sub(decrement) - decrement;
    if (hasCompletion && (remaining & JobGroup::kCountMask) == 1)
    {
        group->completion(group->completionData);
        remaining = group->remaining.fetch_sub(1) - 1;
    }
    else if ((remaining & JobGroup::kCountMask) != 0)
    {
        ReleaseJobInfo(job);
        return 0;
    }
    ReleaseWaiters(static_cast<JobInfo*>(group->head.StoreTag(finalTag)));
    if (remaining == 0)
        FreeGroup(group);
    // A group's own job went with it: its bit is read from before the group could be reused.
    if (!(indexWord & JobInfo::kOwnJobBit))
        ReleaseJobInfo(job);
    return 1;
}

namespace
{
// The jobs of a group just taken, none of them run yet.
int ReadyJobsOf(const JobGroup* group)
{
    return (int)(group->remaining.load(std::memory_order_relaxed) & JobGroup::kCountMask) - (group->completion ? 1 : 0);
}

uint32_t JobCostKey(const void* function)
{
    return (uint32_t) reinterpret_cast<uintptr_t>(function);
}

int JobCostSlot(const void* function, int slots)
{
    const uint64_t bits = reinterpret_cast<uintptr_t>(function);
    return (int)(((bits >> 4) ^ (bits >> 12)) & (uint64_t)(slots - 1));
}

bool IsTakenGroup(void* payload)
{
    const AtomicPointerPair head = static_cast<JobGroup*>(payload)->head.Load();
    return !head.pointer || (head.tag & 1) != 0;
}
} // namespace

uint32_t JobQueue::LastCost(const std::atomic<uint64_t>* table, int slots, const void* function)
{
    const uint64_t entry = table[JobCostSlot(function, slots)].load(std::memory_order_relaxed);
    return (uint32_t)(entry >> 32) == JobCostKey(function) ? (uint32_t)entry : 0;
}

void JobQueue::NoteCost(std::atomic<uint64_t>* table, int slots, const void* function, uint64_t nanoseconds,
                        int keep)
{
    // Threads that race here lose a sample, which only makes the estimate a little older.
    const uint64_t last = LastCost(table, slots, function);
    uint64_t cost = last == 0 ? nanoseconds : ((uint64_t)keep * last + nanoseconds) / (uint64_t)(keep + 1);
    cost = std::max<uint64_t>(1, std::min<uint64_t>(cost, 0xFFFFFFFFu));
    const uint64_t entry = ((uint64_t)JobCostKey(function) << 32) | cost;
    std::atomic<uint64_t>& slot = table[JobCostSlot(function, slots)];
    if (slot.load(std::memory_order_relaxed) != entry)
        slot.store(entry, std::memory_order_relaxed);
}

uint32_t JobQueue::LastJobNanoseconds(const void* function) const
{
    return LastCost(m_JobCosts, kJobCostSlots, function);
}

void JobQueue::NoteJobNanoseconds(const void* function, uint64_t nanoseconds)
{
    // Smoothed over the last few jobs: the ranges of a loop differ a little, its last one is shorter.
    NoteCost(m_JobCosts, kJobCostSlots, function, nanoseconds, 3);
}

int JobQueue::WorkersWorthWaking(const JobInfo* job, int ready) const
{
    const uint32_t indexWord = IndexWordOf(job);
    if (ready <= 1 || !(indexWord & JobInfo::kForEachBit) || (indexWord & JobInfo::kNoEagerWakeBit))
        return 0;
    // Jobs that ran short last time, or never ran, keep to the workers awake; GrowIfBusy brings more in
    // while they last.
    const uint64_t last = LastJobNanoseconds(job->_data[0]);
    const uint64_t worth = last * (uint64_t)ready / kWorthWakingNanoseconds;
    const int wanted = (int)std::min<uint64_t>({(uint64_t)ready, (uint64_t)m_WorkerCount, worth});
    return wanted > 1 ? wanted : 0;
}

void JobQueue::WakeSleepers(int wanted)
{
    // Only sleepers can be woken; searchers and workers on their way take jobs without a signal.
    for (int32_t i = 0; i < kMostEagerWakes; ++i)
        if (!WakeSearcher(wanted))
            return;
}

void JobQueue::DropTakenGroups(int homeSlot)
{
    // A thread that waits for a queued group takes it itself, and the group's node stays queued: a thread that
    // schedules and completes groups in a row would leave them behind faster than idle workers drop them (the
    // queue, and the pools behind it, grew without end), and workers would stay awake for nodes that are no
    // work. Such a node is usually at the front by now; any other thread's taken groups go as well.
    for (int i = 0; i < kMostDroppedNodes; ++i)
    {
        AtomicNode* node =
            homeSlot < 0 ? m_GroupQueue->DequeueIf(&IsTakenGroup) : DequeueHomeGroup(homeSlot, &IsTakenGroup);
        if (!node)
            return;
        JobGroup* group = static_cast<JobGroup*>(node->Data(0));
        group->node = node;
        DropQueueReference(group);
    }
}

void JobQueue::DropQueueReference(JobGroup* group)
{
    if (group->remaining.fetch_add(JobGroup::kQueueReference) + JobGroup::kQueueReference != 0)
        return;
    // The finishing thread may still be between its last count and the exchange of the head.
    while (group->head.LoadTag() & 1)
        Thread::YieldProcessor();
    FreeGroup(group);
}

int JobQueue::TakeAndRunGroup(JobGroup* group, JobInfo* firstJob, uint64_t tag, uint32_t decrement, bool runHere)
{
    if (group->head.CompareExchange(AtomicPointerPair{firstJob, tag}, AtomicPointerPair{nullptr, tag + 1}))
    {
        if (IsRealDependency(group->dependency))
        {
            AttachToDependency(group->dependency, firstJob, group->lastJob);
        }
        else if (runHere)
        {
            if (group->homeKey)
                NoteHome(group->homeKey, OwnSlot());
            JobInfo* rest = static_cast<JobInfo*>(firstJob->Next());
            if (rest)
            {
                const int wake = WorkersWorthWaking(firstJob, ReadyJobsOf(group) - 1);
                m_JobStack->PushAll(rest, group->lastJob);
                WakeSleepers(wake);
            }
            ExecuteJob(firstJob, tag + 2, decrement);
            return rest ? -1 : 1;
        }
        else
        {
            const int wake = WorkersWorthWaking(firstJob, ReadyJobsOf(group));
            m_JobStack->PushAll(firstJob, group->lastJob);
            WakeSleepers(wake);
            return -1;
        }
    }
    if (decrement & JobGroup::kQueueReference)
        DropQueueReference(group);
    return 0;
}

void JobQueue::AttachToDependency(JobFence dependency, JobInfo* first, JobInfo* last)
{
    JobGroup* group = dependency.group;
    uint32_t version = dependency.version;
    while (IsRealDependency(JobFence{group, version}))
    {
        AtomicPointerPair head = group->head.Load();
        uint64_t runningTag = head.tag;
        if ((uint32_t)head.tag == version - 2)
        {
            // Not started: whoever needs it first starts it, with our chain waiting on it.
            if (head.pointer && group->head.CompareExchange(head, AtomicPointerPair{nullptr, head.tag + 1}))
            {
                group->head.PushIfTag(first, last, head.tag + 1);
                first = static_cast<JobInfo*>(head.pointer);
                last = group->lastJob;
                JobFence next = group->dependency;
                group = next.group;
                version = next.version;
                continue;
            }
            runningTag = head.tag + 1;
        }
        else if ((uint32_t)head.tag != version - 1)
        {
            break;
        }
        if (group->head.PushIfTag(first, last, runningTag))
            return;
        break;
    }
    m_JobStack->PushAll(first, last);
}

void JobQueue::ReleaseWaiters(JobInfo* list)
{
    JobInfo* readyFirst = nullptr;
    JobInfo* readyLast = nullptr;
    int readyCount = 0;
    JobInfo* signalFirst = nullptr;
    while (list)
    {
        JobInfo* next = static_cast<JobInfo*>(list->Next());
        if (FunctionOf(list) == &SignalSemaphoreJob)
        {
            SignalSemaphoreJob(list->_data[1]);
            list->SetNext(signalFirst);
            signalFirst = list;
        }
        else
        {
            list->SetNext(nullptr);
            if (readyLast)
                readyLast->SetNext(list);
            else
                readyFirst = list;
            readyLast = list;
            ++readyCount;
        }
        list = next;
    }
    if (readyFirst)
    {
        m_JobStack->PushAll(readyFirst, readyLast);
        WakeWorkers(readyCount);
    }
    ReleaseJobInfos(signalFirst);
}

bool JobQueue::AddWaiter(JobGroup* group, uint32_t version, Semaphore* semaphore)
{
    AtomicPointerPair head = group->head.Load();
    if ((uint32_t)head.tag == version - 2)
    {
        if (head.pointer)
            TakeAndRunGroup(group, static_cast<JobInfo*>(head.pointer), head.tag, 1, false);
        head = group->head.Load();
    }
    if ((uint32_t)head.tag != version - 1)
        return false;
    JobInfo* node = AllocateJobInfo();
    node->Set((void*)&SignalSemaphoreJob, semaphore, 0, nullptr);
    if (group->head.PushIfTag(node, node, head.tag))
        return true;
    ReleaseJobInfo(node);
    return false;
}

void JobQueue::WaitForFence(JobGroup* group, uint32_t version, int mode)
{
    if (!group)
        return;
    AtomicPointerPair head = group->head.Load();
    if ((uint32_t)head.tag == version - 2 && head.pointer)
    {
        const int home = group->home.load(std::memory_order_relaxed);
        const bool queuedHome = home >= 0 && home <= m_WorkerCount;
        if (queuedHome && home != OwnSlot())
        {
            // The group waits in another thread's queue: that thread ran it last and still holds its data. This
            // one runs the groups of its own queue first, whose data it holds, and takes the group only once its
            // own queue is empty (or the group's thread never came for it).
            bool searching = false;
            while ((uint32_t)group->head.LoadTag() == version - 2)
            {
                AtomicNode* node = DequeueHomeGroup(OwnSlot());
                if (!node)
                    break;
                RunQueuedGroup(node, searching, nullptr);
            }
            head = group->head.Load();
        }
        if ((uint32_t)head.tag == version - 2 && head.pointer)
        {
            const int taken = TakeAndRunGroup(group, static_cast<JobInfo*>(head.pointer), head.tag, 1, true);
            if (taken != 0)
            {
                DropTakenGroups();
                if (queuedHome)
                    DropTakenGroups(home);
            }
            if (taken > 0)
                return;
        }
    }
    bool blocks = mode == 1 || Thread::CurrentThreadIsMainThread();
    // The last jobs of a group are usually some microseconds from their end: a spin saves the finishing worker a
    // wake-up and this thread a sleep. It counts from the first idle turn after the last job this thread ran,
    // not from the call: a thread that ran jobs for longer would sleep the moment it ran out of them.
    bool spinning = blocks && m_IdleSpins > 0;
    SpinWindow spin;
    BusyClock clock;
    while ((uint32_t)group->head.LoadTag() == version - 1)
    {
        // Kicked groups that no worker started yet count as ready: a waiter that only took started groups'
        // jobs would trail the workers through a row of one-job groups, waiting on each in turn.
        if (mode == 0 && ExecuteOneJob())
        {
            GrowIfBusy(clock);
            spin.Restart();
            continue;
        }
        if (spinning)
        {
            spinning = spin.Turn(kWaiterSpinMicroseconds);
            continue;
        }
        if (blocks)
        {
            Semaphore* semaphore = GetWaitSemaphore();
            if (AddWaiter(group, version, semaphore))
                semaphore->Wait();
        }
        else
        {
            Thread::YieldProcessor();
        }
    }
}

bool JobQueue::IsFenceDone(const JobFence& fence) const
{
    if (!fence.group)
        return true;
    uint32_t tag = (uint32_t)fence.group->head.LoadTag();
    return tag != fence.version - 1 && tag != fence.version - 2;
}

bool JobQueue::CompleteManualJobFenceGroup(const JobFence& fence)
{
    JobGroup* group = fence.group;
    uint32_t version = fence.version;
    uint64_t firstTag = group->head.LoadTag();
    bool manual = __atomic_load_n(&group->manual, __ATOMIC_RELAXED) != 0;
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    uint64_t tag = group->head.LoadTag();
    if (tag != firstTag)
    {
        DebugStringToFile("JobQueue::CompleteManualJobFenceGroup tag changed on another thread", kSourceFile, 1836,
                          kLogModeError);
        return false;
    }
    if ((uint32_t)tag != version - 1 && (uint32_t)tag != version - 2)
    {
        DebugStringToFile("JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed",
                          kSourceFile, 1843, kLogModeError);
        return false;
    }
    if (!manual)
    {
        DebugStringToFile("JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence", kSourceFile,
                          1849, kLogModeError);
        return false;
    }
    for (;;)
    {
        AtomicPointerPair head = group->head.Load();
        if ((uint32_t)head.tag != version - 1)
        {
            DebugStringToFile("JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed.",
                              kSourceFile, 1871, kLogModeError);
            return false;
        }
        if (group->head.CompareExchange(head, AtomicPointerPair{nullptr, head.tag + 1}))
        {
            JobInfo* placeholder = nullptr;
            JobInfo* rest = nullptr;
            JobInfo* restLast = nullptr;
            for (JobInfo* node = static_cast<JobInfo*>(head.pointer); node;)
            {
                JobInfo* next = static_cast<JobInfo*>(node->Next());
                if (!placeholder && node->group == group)
                {
                    placeholder = node;
                }
                else
                {
                    node->SetNext(nullptr);
                    if (restLast)
                        restLast->SetNext(node);
                    else
                        rest = node;
                    restLast = node;
                }
                node = next;
            }
            if (placeholder)
                ReleaseJobInfo(placeholder);
            ReleaseWaiters(rest);
            FreeGroup(group);
            return true;
        }
    }
}

bool JobQueue::ExecuteOneJob()
{
    bool searching = false;
    return RunOneJob(searching);
}

void JobQueue::StopSearching(bool& searching, HandOn handOn)
{
    if (!searching)
        return;
    searching = false;
    m_SearchingWorkers.fetch_sub(1);
    // Work kicked while this worker still searched woke nobody: with no searcher left, it wakes one worker
    // for it, lest it wait for the end of the job taken here. The rest of a group it starts is not such work:
    // the group's waiter and this worker take those jobs, and GrowIfBusy brings more in when they last.
    // Groups queued for a home woke their thread by name.
    const bool other = handOn == kHandOnReadyWork ? HasSharedWork() : !m_GroupQueue->IsEmpty();
    if (handOn != kNoHandOn && other)
        WakeSearcher();
}

bool JobQueue::SpinWindow::Turn(int microseconds)
{
    if (m_Turns++ == 0)
        m_Until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    else if ((m_Turns & 15) == 0 && std::chrono::steady_clock::now() >= m_Until)
        return false;
    Thread::YieldProcessor();
    return true;
}

void JobQueue::GrowIfBusy(BusyClock& clock)
{
    // More workers only for work that lasts: a wake-up costs the waking thread a system call and the woken one
    // a context switch, some microseconds of processor time, and on a virtual machine its latency is of the
    // same order. A thread that has run jobs for that long and still sees ready work wakes one more worker;
    // each woken one does the same, so the workers double with each period the work goes on, and short
    // groups keep to the threads that were awake.
    const auto now = std::chrono::steady_clock::now();
    if (!clock.busy)
    {
        clock.busy = true;
        clock.since = now;
        return;
    }
    if (now - clock.since < std::chrono::microseconds(kGrowAfterMicroseconds))
        return;
    clock.since = now;
    // A loop without the eager wake grows only while the work left, shared with one more worker, is worth it to
    // each thread on it (the workers awake and this one): its jobs run slower on workers.
    if (const void* function = t_LastQuietLoop)
    {
        const uint64_t left =
            (uint64_t)std::max(0, m_PendingJobs.load(std::memory_order_relaxed)) * LastJobNanoseconds(function);
        const uint64_t threads = (uint64_t)m_ActiveWorkers.load(std::memory_order_relaxed) + 2;
        if (left < threads * kWorthWakingNanoseconds)
            return;
    }
    // Workers already on their way count against the jobs waiting, not against one: under load a wake-up
    // takes long, and growth must not wait for each in turn. Groups left only in home queues bring in more of
    // the workers their kick was worth, none past them.
    const int most = std::min(m_WorkerCount, std::max(1, m_PendingJobs.load(std::memory_order_relaxed)));
    if (HasSharedWork())
        WakeSearcher(most);
    else if (HasQueuedGroups())
        WakeSearcher(most, m_HomeWorkers.load(std::memory_order_relaxed));
}

bool JobQueue::RunOneJob(bool& searching, bool* ran, bool handOn)
{
    if (JobInfo* job = static_cast<JobInfo*>(m_JobStack->Pop()))
    {
        StopSearching(searching, handOn ? kHandOnReadyWork : kNoHandOn);
        if (ran)
            *ran = true;
        // The group is running, its tag is T + 1 and cannot move before this job is done.
        ExecuteJob(job, job->group->head.LoadTag() + 1, 1);
        return true;
    }
    AtomicNode* node = DequeueGroup();
    if (!node)
        return false;
    RunQueuedGroup(node, searching, ran);
    return true;
}

bool JobQueue::RunQueuedGroup(AtomicNode* node, bool& searching, bool* ran)
{
    // The dequeued node is the queue's old dummy carrying the group; it becomes the group's node.
    JobGroup* group = static_cast<JobGroup*>(node->Data(0));
    group->node = node;
    AtomicPointerPair head = group->head.Load();
    if (head.pointer && (head.tag & 1) == 0)
    {
        StopSearching(searching, kHandOnQueuedGroups);
        if (ran)
            *ran = true;
        TakeAndRunGroup(group, static_cast<JobInfo*>(head.pointer), head.tag, JobGroup::kQueueReference | 1, true);
        return true;
    }
    // Another thread took the group's jobs already: a searcher stays one.
    DropQueueReference(group);
    return false;
}

void* JobQueue::WorkerLoop(void* userData)
{
    Worker* worker = static_cast<Worker*>(userData);
    JobQueue* queue = worker->queue;
    t_JobSlot = 1 + (int)(worker - queue->m_Workers);
    queue->m_ActiveWorkers.fetch_add(1);
    // A worker that ran nothing searches for a short while before it sleeps, one worker at a time; the others
    // sleep at once. One that just ran jobs searches for longer, beside the others (kWorkerSpinMicroseconds).
    // The search only reads the queue heads.
    bool searching = false;
    bool woken = false;
    int spins = 0;
    bool lingering = false;
    SpinWindow linger;
    BusyClock clock;
    while (queue->m_QuitMode.load(std::memory_order_acquire) != kQuitNow)
    {
        if (queue->m_ActiveWorkers.load() > queue->m_ActiveLimit.load())
        {
            queue->StopSearching(searching, kNoHandOn);
            queue->m_ActiveWorkers.fetch_sub(1);
            queue->m_ParkSemaphore.Wait();
            queue->m_ActiveWorkers.fetch_add(1);
            continue;
        }
        // The thread that kicked a group usually waits for it next and then runs it itself: a searcher that
        // lets it take the group first spares both of them a race on the group's head and queue. Ready jobs
        // are no such race: a worker woken for the rest of a group takes them at once.
        if (searching && !queue->m_GroupQueue->IsEmpty())
        {
            for (int k = 0; k < kHeadStartSpins; ++k)
                Thread::YieldProcessor();
        }
        bool ran = false;
        const bool handOn = !woken;
        woken = false;
        if (queue->RunOneJob(searching, &ran, handOn))
        {
            // A group that another thread took already is no work: it neither renews a search nor makes this
            // worker wake others.
            if (ran)
            {
                spins = 0;
                queue->GrowIfBusy(clock);
            }
            continue;
        }
        // A worker that just ran jobs stays a searcher for a while, whoever else searches: the next jobs of a
        // loop or a frame often come within that time, and a searcher takes them without a wake-up.
        if (clock.busy && queue->m_IdleSpins > 0)
        {
            if (!searching)
            {
                queue->m_SearchingWorkers.fetch_add(1);
                searching = true;
            }
            lingering = true;
            linger.Restart();
        }
        clock.busy = false;
        if (queue->m_QuitMode.load(std::memory_order_acquire) == kQuitWhenDrained)
            break;
        if (lingering && (lingering = linger.Turn(kWorkerSpinMicroseconds)))
            continue;
        int32_t none = 0;
        if (!searching && queue->m_SearchingWorkers.load(std::memory_order_relaxed) == 0 &&
            queue->m_SearchingWorkers.compare_exchange_strong(none, 1))
        {
            searching = true;
            spins = 0;
        }
        if (searching && spins < queue->m_IdleSpins)
        {
            ++spins;
            Thread::YieldProcessor();
            continue;
        }
        if (searching)
        {
            searching = false;
            queue->m_SearchingWorkers.fetch_sub(1);
        }
        queue->m_ActiveWorkers.fetch_sub(1);
        // Among the sleepers and no longer searching: a job pushed from here on wakes a sleeper, one pushed
        // before is seen now. A thread that took this worker out of the sleepers meanwhile signals it.
        const int index = t_JobSlot - 1;
        queue->m_Sleepers[index / 64].fetch_or(1ull << (index % 64));
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (!queue->HasReadyWork() || !queue->ClaimWorker(index))
        {
            worker->wake.Wait();
            // Whoever signalled counted this worker as searching (WakeSearcher). It was woken for the work it
            // finds first: the rest of a group it takes wakes nobody else (more workers come in while work
            // lasts), while other groups kicked before it arrived still wake one.
            searching = true;
            woken = true;
            spins = 0;
        }
        queue->m_ActiveWorkers.fetch_add(1);
    }
    queue->StopSearching(searching, kNoHandOn);
    queue->m_ActiveWorkers.fetch_sub(1);
    return nullptr;
}

// ---- free functions on the global queue

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int flags)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, JobFence dependency, int flags)
{
    CompleteFence(fence);
    fence = g_JobQueue->ScheduleJob(function, userData, dependency, flags);
}

JobFence ScheduleJobAndGetFence(JobFunc function, void* userData, int flags)
{
    return g_JobQueue->ScheduleJob(function, userData, JobFence(), flags);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, unsigned count, JobFunc completion,
                        int flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobFence(), completion, flags);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                               JobFence dependency, JobFunc completion, int flags)
{
    CompleteFence(fence);
    fence = g_JobQueue->ScheduleJobForEach(function, userData, count, completion, dependency, flags);
}

void ScheduleDifferentJobsConcurrent(JobFence& fence, const JobFunctionAndData* jobs, unsigned count,
                                     JobFence dependency, int flags)
{
    if (count == 0)
        return;
    CompleteFence(fence);
    fence = g_JobQueue->ScheduleDifferentJobs(jobs, count, dependency, flags);
}

bool IsFenceDone(const JobFence& fence)
{
    return !g_JobQueue || g_JobQueue->IsFenceDone(fence);
}

void CompleteFence(JobFence& fence, int mode)
{
    if (fence.IsEmpty())
        return;
    if (g_JobQueue)
        g_JobQueue->WaitForFence(fence.group, fence.version, mode);
    fence.Clear();
}

void CompleteFenceBlocking(JobFence& fence)
{
    CompleteFence(fence, 1);
}

void WaitForFence(const JobFence& fence)
{
    if (g_JobQueue && !fence.IsEmpty())
        g_JobQueue->WaitForFence(fence.group, fence.version, 0);
}

void CompleteFences(JobFence* fences, unsigned count)
{
    if (count == 0 || !g_JobQueue)
        return;
    JobFence combined = g_JobQueue->ScheduleDependencies(fences, count, kMemTempJobAlloc);
    CompleteFence(combined);
}

bool CompleteManualJobFence(JobFence& fence)
{
    if (fence.IsEmpty() || !g_JobQueue)
        return false;
    bool done = g_JobQueue->CompleteManualJobFenceGroup(fence);
    if (done)
        fence.Clear();
    return done;
}

bool ExecuteOneJobQueueJob()
{
    return g_JobQueue && g_JobQueue->ExecuteOneJob();
}
