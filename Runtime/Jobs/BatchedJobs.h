#pragma once
// Batched hand-over of job groups to the workers, the job system's start-up and shutdown, and the split of
// a parallel loop into job ranges with the packing of the jobs' results afterwards.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <cstddef>
#include <cstdint>

// Collects scheduled groups and gives them to the global queue's workers in one step. Belongs to one thread.
class JobKickBatch
{
public:
    enum
    {
        kNoDefaultDependency = 2,
        // The thread that kicks runs other work before it waits for these jobs: the job queue gives them the
        // home workers they are worth without that thread's share.
        kCallerWorksOnBeforeWaiting = 8,
    };
    static constexpr int kNeverKick = -1;
    static constexpr int kKickAtWorkerCount = -2;

    explicit JobKickBatch(int flags = 0, int kickLimit = kNeverKick);
    ~JobKickBatch();
    JobKickBatch(const JobKickBatch&) = delete;
    JobKickBatch& operator=(const JobKickBatch&) = delete;

    // With a home key, the job goes to the thread that last ran a job under that key (JobQueue::SetGroupHome).
    void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, JobFence dependency,
                            const void* homeKey = nullptr);
    // flags: kJobQueueNoEagerWake or 0.
    void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                                   JobFunc completion, JobFence dependency, int flags = 0);
    void Kick();
    JobFence CombineFences(const JobFence* fences, unsigned count, MemLabelId label);

    int GetPendingJobCount() const { return m_PendingJobs; }

private:
    void AddGroup(JobGroup* group, unsigned jobs, JobFence& fence);

    JobGroup* m_First = nullptr;
    JobGroup* m_Last = nullptr;
    JobFence m_DefaultDependency;
    int m_KickLimit;
    int m_PendingJobs = 0;
    bool m_CallerWorksOn;
};

void CreateJobSystem();
void StopJobSystemWorkers();
void DestroyJobSystem();
JobKickBatch* GetGlobalJobKickBatch();
void KickGlobalJobBatch();

// One job's share of a parallel loop. A job that produces results may overwrite count with the number of
// results it wrote from startIndex on.
struct JobRange
{
    size_t startIndex;
    size_t count;
    size_t totalJobCount;
};

static constexpr int kMaxJobRanges = 16;

int CalculateJobCount(size_t length, size_t minIndicesPerJob);
int CalculateJobCountCappedByWorkers(size_t length, size_t minIndicesPerJob);
// Fills at most kMaxJobRanges ranges; returns how many.
int ConfigureJobRanges(JobRange* ranges, size_t length, size_t minIndicesPerJob);
int ConfigureJobRangesWithJobCount(JobRange* ranges, size_t length, int jobCount);
size_t GetCombinedResultCount(const JobRange* ranges, int count);
// Takes one result from the end of the highest range above j that still has one; -1 when none has.
ptrdiff_t PopLastResult(JobRange* ranges, int count, int j);
extern ProfilerMarker gCombineJobResultsMarker;
// Closes the gaps between the jobs' results by moving results from the end; returns the packed total.
template <class T> size_t CombineJobResults(T* results, JobRange* ranges, int count)
{
    ProfilerMarkerScope scope(gCombineJobResultsMarker);
    for (int j = 0; j + 1 < count; ++j)
    {
        while (ranges[j].startIndex + ranges[j].count < ranges[j + 1].startIndex)
        {
            ptrdiff_t from = PopLastResult(ranges, count, j);
            if (from < 0)
                return GetCombinedResultCount(ranges, count);
            results[ranges[j].startIndex + ranges[j].count] = results[from];
            ranges[j].count++;
        }
    }
    return GetCombinedResultCount(ranges, count);
}
