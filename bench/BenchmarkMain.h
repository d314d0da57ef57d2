#pragma once
// Shared by the benchmark programs: the engine core comes up before any benchmark runs.

#include "Runtime/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Takes the value by const reference: the writable form of DoNotOptimize is miscompiled by this compiler
// with the packaged benchmark library.
template <class T> inline void Keep(const T& value)
{
    benchmark::DoNotOptimize(value);
}

// The value, which the compiler can no longer see through: a call through a pointer or member pointer
// passed through here stays a real indirect call, never devirtualised and inlined.
template <class T> inline T Opaque(T value)
{
    asm volatile("" : "+m"(value));
    return value;
}

// Prints the runs as the console reporter does and keeps each run's items per second; at the end, for each
// pair of benchmark names, how many times the candidate's speed is the baseline's, run by run (arguments and
// repetition aggregates matched by the rest of the name), measured in this one process.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Pair
    {
        const char* baseline;
        const char* candidate;
    };

    RatioReporter() : benchmark::ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            // A ratio of spreads (standard deviation, coefficient of variation) says nothing about speed.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean" && run.aggregate_name != "median")
                continue;
            auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end() && !run.error_occurred)
                m_Rates.emplace_back(run.benchmark_name(), rate->second.value);
        }
    }

    void PrintRatios(std::initializer_list<Pair> pairs) const
    {
        for (const Pair& pair : pairs)
            for (const auto& [name, baselineRate] : m_Rates)
            {
                const std::string baseline = pair.baseline;
                if (name.compare(0, baseline.size(), baseline) != 0 ||
                    (name.size() > baseline.size() && name[baseline.size()] != '/' && name[baseline.size()] != '_'))
                    continue;
                const std::string candidate = pair.candidate + name.substr(baseline.size());
                for (const auto& [otherName, candidateRate] : m_Rates)
                    if (otherName == candidate && baselineRate > 0.0)
                        std::printf("ratio: %s runs %.3gx the items per second of %s\n", candidate.c_str(),
                                    candidateRate / baselineRate, name.c_str());
            }
    }

private:
    std::vector<std::pair<std::string, double>> m_Rates;
};

// A main that prints, after the runs, the ratios of the given pairs: ZORVA_BENCHMARK_MAIN_WITH_RATIOS({"A", "B"}).
// A benchmark that counts real time carries "/real_time" in its name.
#define ZORVA_BENCHMARK_MAIN_WITH_RATIOS(...)                                                                          \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        GetMemoryManager().EnsureMainThreadInitialized();                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        RatioReporter reporter;                                                                                        \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                                  \
        reporter.PrintRatios({__VA_ARGS__});                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }

#define ZORVA_BENCHMARK_MAIN()                                                                                         \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        GetMemoryManager().EnsureMainThreadInitialized();                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
