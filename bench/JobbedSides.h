#pragma once
// For benchmarks whose engine side runs on the job system beside a plain baseline: the engine side takes the
// worker count as its argument (1, 4 and all: the processors less the main thread) and each side shows the
// counts of the work it did, which the program's checks (BenchmarkMain.h) compare run by run.

#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace jobbedsides
{
// The worker counts of the engine side: 1, 4 and all, each once.
inline void WorkerCounts(benchmark::internal::Benchmark* b)
{
    std::vector<int> counts{1, 4, std::max(1, GetJobQueueProcessorCount() - 1)};
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    b->ArgName("workers");
    for (int count : counts)
        b->Arg(count);
}

// The global job queue with the run's workers, made for the run and destroyed after it; a count of 0 runs
// without a job system.
class Workers
{
public:
    explicit Workers(int count)
    {
        if (JobQueueExists())
            JobQueue::DestroyGlobal();
        if (count > 0)
            JobQueue::CreateGlobal("Job", "Worker", count);
    }
    ~Workers()
    {
        if (JobQueueExists())
            JobQueue::DestroyGlobal();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int Count() const { return JobQueueExists() ? GetJobQueue()->GetWorkerCount() : 0; }
};

// Runs body(i) for every i below count in the job system's ranges, as the engine's record jobs split their
// records (one range after another without a job system), and waits for them.
template <class Body> void ForEachInRanges(size_t count, const Body& body)
{
    struct Data
    {
        JobRange ranges[kMaxJobRanges];
        const Body* body;
    } data;
    data.body = &body;
    const int ranges = ConfigureJobRanges(data.ranges, count, 1);
    const auto run = [](void* userData, unsigned index)
    {
        const Data& d = *static_cast<const Data*>(userData);
        for (size_t i = d.ranges[index].startIndex; i < d.ranges[index].startIndex + d.ranges[index].count; ++i)
            (*d.body)(i);
    };
    if (!JobQueueExists())
    {
        for (int r = 0; r < ranges; ++r)
            run(&data, unsigned(r));
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, run, &data, unsigned(ranges), nullptr, kJobQueueKickNow);
    if (!fence.IsEmpty())
        CompleteFence(fence);
}

using Counts = std::vector<std::pair<std::string, double>>;

// Shows the counts of the work a side did beside its times, where the program's checks compare them.
inline void ShowCounts(benchmark::State& state, const Counts& counts)
{
    for (const auto& [name, value] : counts)
        state.counters[name] = value;
}
} // namespace jobbedsides
