#pragma once
// Shared by the benchmarks of jobbed paths: the worker count as the benchmark argument "workers" (1, 2, 4 and
// all), and after the runs, for each jobbed side against its plain loop, both sides' process CPU and real time
// per iteration with the two ratio lines. Both sides measure process CPU (MeasureProcessCPUTime), so that the
// workers' time counts on the jobbed side.

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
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

class Reporter : public RatioReporter
{
public:
    struct Pair
    {
        const char* plain;
        const char* jobbed;
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.iterations <= 0 ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean"))
                continue;
            const double iterations = double(run.iterations);
            m_Sides.push_back(Side{run.run_name.function_name, run.benchmark_name(),
                                   run.cpu_accumulated_time / iterations, run.real_accumulated_time / iterations});
        }
    }

    // Per jobbed run: its process CPU over the plain loop's (at most about 1 is the goal) and the plain
    // loop's real time over its own (the speed-up).
    void PrintSides(std::initializer_list<Pair> pairs) const
    {
        for (const Pair& pair : pairs)
            for (const Side& plain : m_Sides)
            {
                if (plain.function != pair.plain)
                    continue;
                for (const Side& jobbed : m_Sides)
                {
                    if (jobbed.function != pair.jobbed || plain.cpu <= 0.0 || jobbed.real <= 0.0)
                        continue;
                    std::printf("%s against %s:\n", jobbed.name.c_str(), plain.name.c_str());
                    std::printf("  process CPU: %.4g us over %.4g us = %.3gx (jobbed over plain)\n",
                                jobbed.cpu * 1e6, plain.cpu * 1e6, jobbed.cpu / plain.cpu);
                    std::printf("  real time: %.4g us over %.4g us = %.3gx (plain over jobbed)\n", plain.real * 1e6,
                                jobbed.real * 1e6, plain.real / jobbed.real);
                }
            }
    }

private:
    struct Side
    {
        std::string function, name;
        double cpu, real;
    };
    std::vector<Side> m_Sides;
};
} // namespace jobbench

// A main that prints, after the runs, each jobbed side against its plain loop:
// ZORVA_JOB_BENCHMARK_MAIN({"PlainLoop", "JobbedPath"}, ...).
#define ZORVA_JOB_BENCHMARK_MAIN(...)                                                                                  \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        GetMemoryManager().EnsureMainThreadInitialized();                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        jobbench::Reporter reporter;                                                                                   \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                                  \
        reporter.PrintSides({__VA_ARGS__});                                                                            \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
