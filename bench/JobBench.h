#pragma once
// Shared by the benchmarks of jobbed paths: the worker count as the benchmark argument "workers" (1, 2, 4 and
// all), the counts each side shows, and after the runs, for each jobbed side against its plain loop (of the same
// worker count, or of none), both sides' process CPU and real time
// per iteration with the two ratio lines. Both sides measure process CPU (MeasureProcessCPUTime), so that the
// workers' time counts on the jobbed side.

#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace jobbench
{
inline int AllWorkers()
{
    return std::max(1, GetJobQueueProcessorCount() - 1);
}

// Registers the worker counts 1, 2, 4 and all (the processors but one), each once.
inline void WorkerCounts(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("workers");
    const int all = AllWorkers();
    for (int workers : {1, 2, 4})
        if (workers < all)
            benchmark->Arg(workers);
    benchmark->Arg(all);
}

// The global queue with the run's worker count; before the timed loop, with no job pending.
inline void UseWorkers(const benchmark::State& state)
{
    JobQueue::RestartGlobal(int(state.range(0)));
}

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

// Shows the counts of the work a side did beside its times, where the program's checks compare them.
inline void ShowCounts(benchmark::State& state, const std::vector<std::pair<std::string, double>>& counts)
{
    for (const auto& [name, value] : counts)
        state.counters[name] = value;
}

// The checking reporter that also keeps each run's process CPU and real time per iteration, and prints them
// for each jobbed run against the plain run of the same worker count.
class Reporter : public CheckingReporter
{
public:
    explicit Reporter(BenchChecks checks) : CheckingReporter(checks), m_Pairs(std::move(checks.pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        CheckingReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.iterations <= 0 || run.run_type == Run::RT_Aggregate)
                continue;
            const double iterations = double(run.iterations);
            m_Sides.push_back(Side{run.benchmark_name(), run.cpu_accumulated_time / iterations,
                                   run.real_accumulated_time / iterations});
        }
    }

    // Per jobbed run: its process CPU over the plain loop's (at most about 1 is the goal) and the plain
    // loop's real time over its own (the speed-up).
    void PrintSides()
    {
        for (const BenchChecks::Pair& pair : m_Pairs)
        {
            const std::string plainName = pair.baseline;
            for (const Side& plain : m_Sides)
            {
                if (plain.name.compare(0, plainName.size(), plainName) != 0 || plain.name.size() <= plainName.size() ||
                    plain.name[plainName.size()] != '/')
                    continue;
                const std::string jobbedName = pair.candidate + plain.name.substr(plainName.size());
                for (const Side& jobbed : m_Sides)
                {
                    if (!IsCandidateRun(jobbed.name, jobbedName, plain.name) || plain.cpu <= 0.0 || jobbed.real <= 0.0)
                        continue;
                    std::ostream& out = GetOutputStream();
                    char line[160];
                    out << jobbed.name << " against " << plain.name << ":\n";
                    std::snprintf(line, sizeof(line),
                                  "  process CPU: %.4g us over %.4g us = %.3gx (jobbed over plain)\n", jobbed.cpu * 1e6,
                                  plain.cpu * 1e6, jobbed.cpu / plain.cpu);
                    out << line;
                    std::snprintf(line, sizeof(line), "  real time: %.4g us over %.4g us = %.3gx (plain over jobbed)\n",
                                  plain.real * 1e6, jobbed.real * 1e6, plain.real / jobbed.real);
                    out << line;
                }
            }
        }
    }

private:
    struct Side
    {
        std::string name;
        double cpu, real;
    };
    std::vector<BenchChecks::Pair> m_Pairs;
    std::vector<Side> m_Sides;
};

// As RunCheckedBenchmarks, with each jobbed side printed against its plain loop before the checks' verdict.
inline int RunJobBenchmarks(BenchChecks checks)
{
    Reporter reporter(std::move(checks));
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool unfiltered = filter.empty() || filter == "." || filter == "all";
    if (ran == 0)
    {
        reporter.GetOutputStream() << "check failed: no benchmark ran\n";
        return 1;
    }
    reporter.PrintSides();
    return reporter.Finish(unfiltered) == 0 ? 0 : 1;
}
} // namespace jobbench

// A main that checks the runs as ZORVA_BENCHMARK_MAIN does (the same arguments) and prints each jobbed side
// against its plain loop: ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"PlainLoop", "JobbedPath"}}, .same = {"items"}).
#define ZORVA_JOB_BENCHMARK_MAIN(...)                                                                                  \
    ZORVA_BENCHMARK_ENTRY(argc, argv)                                                                                  \
    {                                                                                                                  \
        GetMemoryManager().EnsureMainThreadInitialized();                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        const int status = jobbench::RunJobBenchmarks(BenchChecks{__VA_ARGS__});                                       \
        benchmark::Shutdown();                                                                                         \
        return status;                                                                                                 \
    }
