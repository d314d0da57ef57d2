#pragma once
// For benchmarks whose engine side runs on the job system beside a plain baseline: the engine side takes the
// worker count as its argument (1, 4 and all: the processors less the main thread), each side records the
// counts of the work it did, and the main prints every engine run's speed against the baseline's and fails
// when a side's counts differ from the baseline's.

#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cstdio>
#include <map>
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

inline std::map<std::string, std::vector<std::pair<std::string, Counts>>>& Recorded()
{
    static std::map<std::string, std::vector<std::pair<std::string, Counts>>> recorded;
    return recorded;
}

// Shows the counts beside the times and keeps them under the comparison's name, so that every side of one
// comparison can be checked against the others at the end.
inline void RecordCounts(benchmark::State& state, const char* comparison, const std::string& side, const Counts& counts)
{
    for (const auto& [name, value] : counts)
        state.counters[name] = value;
    Recorded()[comparison].emplace_back(side, counts);
}

// The side's name with its worker count, for RecordCounts.
inline std::string SideWithWorkers(const char* side, int workers)
{
    return std::string(side) + "/workers:" + std::to_string(workers);
}

// Prints which sides' counts differ from the first recorded side's; true when all agree.
inline bool CountsAgree()
{
    bool agree = true;
    for (const auto& [comparison, sides] : Recorded())
        for (const auto& [side, counts] : sides)
            if (counts != sides.front().second)
            {
                std::printf("counts differ: %s against %s (%s)\n", side.c_str(), sides.front().first.c_str(),
                            comparison.c_str());
                agree = false;
            }
    return agree;
}

// Every run of the candidate (any arguments) against each run of the baseline of the same time kind.
class Reporter : public benchmark::ConsoleReporter
{
public:
    Reporter() : benchmark::ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            auto rate = run.counters.find("items_per_second");
            if (run.run_type == Run::RT_Iteration && rate != run.counters.end() && !run.error_occurred)
                m_Rates.emplace_back(run.benchmark_name(), rate->second.value);
        }
    }

    void PrintRatios(const char* baseline, const char* candidate) const
    {
        const auto realTime = [](const std::string& name) { return name.find("/real_time") != std::string::npos; };
        // A baseline that takes workers too is matched with the candidate run of the same count.
        const auto workers = [](const std::string& name)
        {
            const size_t at = name.find("/workers:");
            return at == std::string::npos ? std::string() : name.substr(at, name.find('/', at + 1) - at);
        };
        for (const auto& [base, baseRate] : m_Rates)
            if (base.rfind(baseline, 0) == 0 && baseRate > 0.0)
                for (const auto& [name, rate] : m_Rates)
                    if (name.rfind(candidate, 0) == 0 && realTime(name) == realTime(base) &&
                        (workers(base).empty() || workers(base) == workers(name)))
                        std::printf("ratio: %s runs %.3gx the items per second of %s\n", name.c_str(), rate / baseRate,
                                    base.c_str());
    }

private:
    std::vector<std::pair<std::string, double>> m_Rates;
};
} // namespace jobbedsides

// A main that prints the ratios of each (baseline, candidate) pair and fails when recorded counts differ:
// ZORVA_JOBBED_BENCHMARK_MAIN({"Baseline", "Candidate"}, ...).
#define ZORVA_JOBBED_BENCHMARK_MAIN(...)                                                                               \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        GetMemoryManager().EnsureMainThreadInitialized();                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        jobbedsides::Reporter reporter;                                                                                \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                                  \
        for (const auto& pair : std::initializer_list<std::pair<const char*, const char*>>{__VA_ARGS__})               \
            reporter.PrintRatios(pair.first, pair.second);                                                             \
        const bool agree = jobbedsides::CountsAgree();                                                                 \
        benchmark::Shutdown();                                                                                         \
        return agree ? 0 : 1;                                                                                          \
    }
