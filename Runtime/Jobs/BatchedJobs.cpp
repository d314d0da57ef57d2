/*
 * Chains job groups so that one kick hands them all to the global queue, starts and stops both job
 * queues, and splits loops into ranges. Scheduling into a batch completes the caller's old fence,
 * creates a group and appends it; the workers find it in their queues only after the kick. Ranges
 * are filled before the jobs run, and the result helpers read the counts those jobs leave.
 */
#include "Runtime/Jobs/BatchedJobs.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>

namespace
{
JobKickBatch* g_GlobalBatch = nullptr;
}

ProfilerMarker gCombineJobResultsMarker(kProfilerCategoryInternal, "CombineJobResults");

// ---- batch

JobKickBatch::JobKickBatch(int flags, int kickLimit)
    : m_KickLimit(kickLimit), m_CallerWorksOn((flags & kCallerWorksOnBeforeWaiting) != 0)
{
    if (!(flags & kNoDefaultDependency) && GetJobQueue())
        m_DefaultDependency = GetJobQueue()->GetNoDependencyFence();
    if (m_KickLimit == kKickAtWorkerCount)
        m_KickLimit = std::max(1, GetJobQueueThreadCount());
}

JobKickBatch::~JobKickBatch()
{
    Kick();
}

void JobKickBatch::AddGroup(JobGroup* group, unsigned jobs, JobFence& fence)
{
    if (m_Last)
        m_Last->node->SetNext(group->node);
    else
        m_First = group;
    m_Last = group;
    // A group's tag rises by one when it is taken and by one when it is done. With tag 6 the fence
    // gets version 8 and counts as pending while the tag is 6 or 7. It is read before the kick,
    // after which workers may move it.
    fence = JobFence{group, (uint32_t)(group->head.LoadTag() + 2)};
    m_PendingJobs += (int)jobs;
    // With a limit of 4, groups of 3 and 2 jobs go together once the count reaches 5.
    if (m_KickLimit != kNeverKick && m_PendingJobs >= m_KickLimit)
        Kick();
}

void JobKickBatch::ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, JobFence dependency,
                                      const void* homeKey)
{
    CompleteFence(fence);
    const JobFence after = dependency.IsEmpty() ? m_DefaultDependency : dependency;
    JobQueue* queue = GetJobQueue();
    JobGroup* group;
    if (homeKey)
        group = queue->CreateKeyedGroupForBatch(function, userData, after, homeKey);
    else
    {
        group = queue->CreateGroupForBatch(1, after);
        group->lastJob->Set((void*)function, userData, 0, group);
    }
    AddGroup(group, 1, fence);
}

void JobKickBatch::ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                                             JobFunc completion, JobFence dependency, int flags)
{
    CompleteFence(fence);
    // The fence stays empty and the completion function is not run.
    if (count == 0)
        return;
    JobGroup* group = GetJobQueue()->CreateForEachGroupForBatch(function, userData, count, completion,
                                                                dependency.IsEmpty() ? m_DefaultDependency : dependency,
                                                                flags & kJobQueueNoEagerWake);
    AddGroup(group, count, fence);
}

void JobKickBatch::Kick()
{
    if (m_First && m_PendingJobs > 0)
        GetJobQueue()->KickGroupChain(m_First, m_Last, m_PendingJobs, m_CallerWorksOn);
    // Once kicked, the groups may finish and be reused at any time, so the batch must not keep
    // pointers to them.
    m_First = m_Last = nullptr;
    m_PendingJobs = 0;
}

JobFence JobKickBatch::CombineFences(const JobFence* fences, unsigned count, MemLabelId label)
{
    if (count == 0)
        return JobFence();
    bool allEqual = true;
    for (unsigned i = 1; i < count && allEqual; ++i)
        allEqual = fences[i] == fences[0];
    if (allEqual)
        return fences[0];
    // Groups collected here are handed over before the combined group attaches to their fences.
    Kick();
    return GetJobQueue()->ScheduleDependencies(fences, count, label);
}

// ---- job system

void CreateJobSystem()
{
    JobQueue::CreateGlobal("Job", "Worker", -1);
    CreateBackgroundJobQueue();
    // Created after the global queue, from which its constructor takes the default dependency.
    g_GlobalBatch = ZORVA_NEW(JobKickBatch, kMemJobScheduler)(0, JobKickBatch::kNeverKick);
}

void StopJobSystemWorkers()
{
    KickGlobalJobBatch();
    if (GetJobQueue())
        GetJobQueue()->Shutdown(JobQueue::kQuitNow);
    if (GetBackgroundJobQueue())
        GetBackgroundJobQueue()->GetQueue().Shutdown(JobQueue::kQuitWhenDrained);
}

void DestroyJobSystem()
{
    // The batch goes first, as its destructor kicks into the global queue. That queue goes last,
    // because the shared node pools are freed only when no job queue is left.
    ZORVA_DELETE(g_GlobalBatch, kMemJobScheduler);
    g_GlobalBatch = nullptr;
    DestroyBackgroundJobQueue();
    JobQueue::DestroyGlobal();
}

JobKickBatch* GetGlobalJobKickBatch()
{
    return g_GlobalBatch;
}

void KickGlobalJobBatch()
{
    if (g_GlobalBatch)
        g_GlobalBatch->Kick();
}

// ---- ranges

namespace
{
size_t DivideRoundingUp(size_t value, size_t divisor)
{
    // Adding divisor - 1 first could overflow. The divisor must not be 0.
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}
} // namespace

int CalculateJobCount(size_t length, size_t minIndicesPerJob)
{
    int workers = GetJobQueueThreadCount();
    if (workers == 0)
        return 1;
    // A minimum of 0 indices per job asks for no jobs; never divide by it.
    if (minIndicesPerJob == 0)
        return 0;
    // With 4 workers, length 1000 and a minimum of 64: the least of 10, 16 and 16, so 10 jobs.
    // Length 0 gives 0.
    size_t jobs = std::min<size_t>(
        {(size_t)(2 * workers + 2), DivideRoundingUp(length, minIndicesPerJob), (size_t)kMaxJobRanges});
    return (int)jobs;
}

int CalculateJobCountCappedByWorkers(size_t length, size_t minIndicesPerJob)
{
    int workers = GetJobQueueThreadCount();
    if (workers == 0)
        return 1;
    return std::max(1, std::min(CalculateJobCount(length, minIndicesPerJob), workers));
}

int ConfigureJobRanges(JobRange* ranges, size_t length, size_t minIndicesPerJob)
{
    return ConfigureJobRangesWithJobCount(ranges, length, CalculateJobCount(length, minIndicesPerJob));
}

int ConfigureJobRangesWithJobCount(JobRange* ranges, size_t length, int jobCount)
{
    // Length 0 or no jobs give no ranges, without dividing by either.
    if (length == 0 || jobCount <= 0)
        return 0;
    // Rounding up can leave fewer ranges than jobs asked for: length 5 for 4 jobs gives 2 per job
    // and so 3 ranges of 2, 2 and 1. The array needs room for jobCount entries, which is not
    // capped here.
    size_t perJob = DivideRoundingUp(length, (size_t)jobCount);
    int n = (int)DivideRoundingUp(length, perJob);
    for (int i = 0; i < n; ++i)
        ranges[i] = JobRange{(size_t)i * perJob, perJob, (size_t)n};
    ranges[n - 1].count = length - (size_t)(n - 1) * perJob;
    return n;
}

size_t GetCombinedResultCount(const JobRange* ranges, int count)
{
    // The end of the last range with results is the total only if the ranges before it have no
    // gaps.
    for (int i = count - 1; i >= 0; --i)
    {
        if (ranges[i].count != 0)
            return ranges[i].startIndex + ranges[i].count;
    }
    return 0;
}

ptrdiff_t PopLastResult(JobRange* ranges, int count, int j)
{
    for (int i = count - 1; i > j; --i)
    {
        if (ranges[i].count != 0)
        {
            // Lowered first, so that the sum is the index of the result taken: start 8 with count
            // 3 gives 10.
            ranges[i].count--;
            return (ptrdiff_t)(ranges[i].startIndex + ranges[i].count);
        }
    }
    return -1;
}
