#pragma once
// Shared by the benchmark programs: the engine core comes up before any benchmark runs, and after the runs the
// counts the runs printed are checked, so that a benchmark whose sides stopped doing the same work, or whose
// measured side did nothing, fails instead of printing a ratio for work it did not do.

#include "Runtime/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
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

// Whether this is a brief run (CI runs every benchmark once with ZORVA_BENCH_BRIEF set): a benchmark whose one
// iteration takes long in the sanitized test build may do less in it, the same on every side.
inline bool BenchBriefRun()
{
    const char* brief = std::getenv("ZORVA_BENCH_BRIEF");
    return brief != nullptr && brief[0] != '\0' && brief[0] != '0';
}

// The minimum time of a benchmark that sets its own (which the command line cannot shorten): the given seconds,
// or in a brief run next to nothing, so that it runs one iteration.
inline double BenchMinTime(double seconds)
{
    return BenchBriefRun() ? 1e-9 : seconds;
}

// A count the runs print as a counter (state.counters[name]). "items" names the items a run processed per
// iteration (SetItemsProcessed); "<name>/iteration" a counter divided by the run's iterations, for a total over
// the timed loop, which sides run for different numbers of iterations. A tolerance, relative to the larger value,
// lets sums of floating-point values computed in different orders agree. A count compared only when another
// agrees (when) is one that depends on how long a side ran: the sum of a last block, which agrees when both sides
// made the same number of blocks (as in a brief run of one iteration each).
struct BenchCount
{
    BenchCount(const char* countName, double relativeTolerance = 0.0, const char* whenAgrees = nullptr)
        : name(countName), tolerance(relativeTolerance), when(whenAgrees)
    {
    }
    const char* name;
    double tolerance;
    const char* when;
};

// What the runs of one benchmark program must show. Every run must finish without an error and, when it counts
// items or bytes, process some; beyond that:
//  - pairs: a baseline and a candidate, run by run (arguments and real-time or process-time suffixes matched by
//    the rest of the name): the ratio of their items per second is printed, and their "same" counts compared;
//  - same: counts both sides of a pair print alike, and none of them 0 (a side that did nothing);
//  - work: counts each run that prints them must have above 0, but that may differ between sides (totals over
//    the iterations, worker counts);
//  - equal: two counts of one run that must agree, in each run that prints both (the hits counted against the
//    hits expected);
//  - zero: counts that must stay 0 (mismatches found by a run's own comparison).
// Every run must print one of the counts named here, and every pair must compare one (a run or a pair that shows
// nothing of its work fails). Run unfiltered, every pair's sides must have run and every named count must have been
// printed, so that a renamed benchmark or counter cannot switch a check off.
struct BenchChecks
{
    struct Pair
    {
        const char* baseline;
        const char* candidate;
        // The counts this pair's sides print alike, in place of "same" (sides of other pairs do other work).
        std::vector<BenchCount> same = {};
    };
    std::vector<Pair> pairs = {};
    std::vector<BenchCount> same = {};
    std::vector<const char*> work = {};
    std::vector<std::pair<const char*, const char*>> equal = {};
    std::vector<const char*> zero = {};
};

// Prints the runs as the console reporter does and keeps each run's counters; after the runs, Finish checks them
// against the checks, prints why each failing check failed, and prints the ratios of the pairs whose runs passed.
class CheckingReporter : public benchmark::ConsoleReporter
{
public:
    explicit CheckingReporter(BenchChecks checks) : benchmark::ConsoleReporter(OO_None), m_Checks(std::move(checks)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            // A ratio of spreads (standard deviation, coefficient of variation) says nothing about speed; the
            // checks read the repetitions themselves.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean" && run.aggregate_name != "median")
                continue;
            Kept kept;
            kept.name = run.benchmark_name();
            kept.aggregate = run.run_type == Run::RT_Aggregate;
            kept.repetition = run.repetition_index;
            kept.iterations = double(run.iterations);
            kept.error = run.error_occurred ? (run.error_message.empty() ? "no reason given" : run.error_message) : "";
            for (const auto& [name, counter] : run.counters)
                kept.counts.emplace_back(name, counter.value);
            auto bytes = run.counters.find("bytes_per_second");
            kept.noBytes = bytes != run.counters.end() && bytes->second.value == 0.0;
            if (bytes != run.counters.end())
                kept.byteRate = bytes->second.value;
            auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end())
            {
                kept.rate = rate->second.value;
                // The library divided the items by the run's seconds: real (or manual) time or CPU time.
                const std::string& timeType = run.run_name.time_type;
                const bool realTime = timeType.find("real_time") != std::string::npos ||
                                      timeType.find("manual_time") != std::string::npos;
                const double seconds = realTime ? run.real_accumulated_time : run.cpu_accumulated_time;
                // The items are a whole number: rounding takes off what the division and product left.
                if (run.iterations > 0)
                    kept.counts.emplace_back("items", std::round(kept.rate * seconds) / double(run.iterations));
            }
            m_Runs.push_back(std::move(kept));
        }
    }

    // Checks what the runs printed and prints the ratios; returns the number of failed checks (0: the program
    // passes). unfiltered: every benchmark of the program ran.
    int Finish(bool unfiltered)
    {
        for (Kept& run : m_Runs)
            if (!run.aggregate)
                CheckRun(run);
        for (const BenchChecks::Pair& pair : m_Checks.pairs)
        {
            if (pair.same.empty() && m_Checks.same.empty())
                Fail(nullptr, std::string("the pair of ") + pair.baseline + " and " + pair.candidate +
                                  " compares no count: nothing shows that its sides did the same work");
            CheckPair(pair, unfiltered);
        }
        if (unfiltered)
            CheckEveryCountPrinted();
        PrintRatios();
        if (m_Failures > 0)
            GetOutputStream() << "checks failed: " << m_Failures << (m_Failures == 1 ? " check" : " checks")
                              << " of what the runs did\n";
        return m_Failures;
    }

protected:
    // A candidate run that takes a named argument the baseline does not take ("/workers:N" of the jobbed side,
    // "/chunk:N" of a builder's chunk size) against the one baseline run (the plain loop): every value's run is
    // held to it.
    static bool IsCandidateRun(const std::string& run, const std::string& candidate, const std::string& baseline)
    {
        if (run == candidate)
            return true;
        for (size_t at = run.find('/'); at != std::string::npos; at = run.find('/', at + 1))
        {
            const size_t colon = run.find(':', at + 1);
            if (colon == std::string::npos || colon == at + 1 || run.find('/', at + 1) < colon)
                continue;
            size_t end = colon + 1;
            while (end < run.size() && run[end] >= '0' && run[end] <= '9')
                ++end;
            if (end == colon + 1 || (end < run.size() && run[end] != '/'))
                continue;
            const std::string argument = run.substr(at, colon + 1 - at);
            if (baseline.find(argument) == std::string::npos && run.substr(0, at) + run.substr(end) == candidate)
                return true;
        }
        return false;
    }

private:
    struct Kept
    {
        std::string name;
        bool aggregate = false;
        int64_t repetition = 0;
        std::string error;
        double iterations = 0.0;
        double rate = -1.0;     // below 0: the run counts no items
        double byteRate = -1.0; // below 0: the run counts no bytes
        bool noBytes = false;
        std::vector<std::pair<std::string, double>> counts;
        bool failed = false;

        std::optional<double> Find(const char* count) const
        {
            for (const auto& [name, value] : counts)
                if (name == count)
                    return value;
            // A total divided by the iterations.
            const std::string total = count;
            const std::string perIteration = "/iteration";
            if (total.size() > perIteration.size() && iterations > 0.0 &&
                total.compare(total.size() - perIteration.size(), perIteration.size(), perIteration) == 0)
                for (const auto& [name, value] : counts)
                    if (name == total.substr(0, total.size() - perIteration.size()))
                        return value / iterations;
            return std::nullopt;
        }
    };

    static std::string Value(double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.10g", value);
        return text;
    }

    void Fail(Kept* run, const std::string& why)
    {
        if (run)
            run->failed = true;
        ++m_Failures;
        GetOutputStream() << "check failed: " << why << "\n";
    }

    // Whether the run prints any count the checks name.
    bool PrintsANamedCount(const Kept& run) const
    {
        for (const BenchCount& count : m_Checks.same)
            if (run.Find(count.name))
                return true;
        for (const BenchChecks::Pair& pair : m_Checks.pairs)
            for (const BenchCount& count : pair.same)
                if (run.Find(count.name))
                    return true;
        for (const char* count : m_Checks.work)
            if (run.Find(count))
                return true;
        for (const auto& [first, second] : m_Checks.equal)
            if (run.Find(first) || run.Find(second))
                return true;
        for (const char* count : m_Checks.zero)
            if (run.Find(count))
                return true;
        return false;
    }

    void CheckRun(Kept& run)
    {
        if (!run.error.empty())
            Fail(&run, run.name + " stopped with an error: " + run.error);
        else if (!PrintsANamedCount(run))
            Fail(&run, run.name + " prints none of the counts the program names: nothing shows the work it did");
        if (run.rate == 0.0)
            Fail(&run, run.name + " processed 0 items: the run did none of its work");
        if (run.noBytes)
            Fail(&run, run.name + " processed 0 bytes: the run did none of its work");
        auto mustCount = [&](const char* count)
        {
            const std::optional<double> value = run.Find(count);
            // "items" at 0 has been named above.
            if (value && *value == 0.0 && std::string(count) != "items")
                Fail(&run, run.name + " counted 0 " + count + ": the run did none of its work");
        };
        for (const BenchCount& count : m_Checks.same)
            mustCount(count.name);
        for (const char* count : m_Checks.work)
            mustCount(count);
        for (const char* count : m_Checks.zero)
        {
            const std::optional<double> value = run.Find(count);
            if (value && *value != 0.0)
                Fail(&run, run.name + " counted " + Value(*value) + " " + count + ", where there must be none");
        }
        for (const auto& [first, second] : m_Checks.equal)
        {
            const std::optional<double> a = run.Find(first);
            const std::optional<double> b = run.Find(second);
            if (a && b && *a != *b)
                Fail(&run, run.name + " counted " + Value(*a) + " " + first + " against " + Value(*b) + " " + second);
        }
    }

    // The candidate's name for a baseline run of the pair, or nothing when the run is not the pair's baseline.
    static bool CandidateName(const BenchChecks::Pair& pair, const std::string& name, std::string& candidate)
    {
        const std::string baseline = pair.baseline;
        if (name.compare(0, baseline.size(), baseline) != 0 ||
            (name.size() > baseline.size() && name[baseline.size()] != '/' && name[baseline.size()] != '_'))
            return false;
        candidate = pair.candidate + name.substr(baseline.size());
        return true;
    }

    static bool Ran(const std::string& side, const std::vector<Kept>& runs)
    {
        for (const Kept& run : runs)
            if (run.name.compare(0, side.size(), side) == 0 &&
                (run.name.size() == side.size() || run.name[side.size()] == '/' || run.name[side.size()] == '_'))
                return true;
        return false;
    }

    void CheckPair(const BenchChecks::Pair& pair, bool unfiltered)
    {
        const bool baselineRan = Ran(pair.baseline, m_Runs), candidateRan = Ran(pair.candidate, m_Runs);
        if (unfiltered && (!baselineRan || !candidateRan))
        {
            Fail(nullptr, std::string("the pair of ") + pair.baseline + " and " + pair.candidate + ": " +
                              (baselineRan ? pair.candidate : pair.baseline) + " never ran");
            return;
        }
        int matched = 0;
        std::string candidateName;
        for (Kept& baseline : m_Runs)
        {
            if (baseline.aggregate || !CandidateName(pair, baseline.name, candidateName))
                continue;
            for (Kept& candidate : m_Runs)
            {
                if (candidate.aggregate || !IsCandidateRun(candidate.name, candidateName, baseline.name) ||
                    candidate.repetition != baseline.repetition)
                    continue;
                ++matched;
                for (const BenchCount& count : pair.same.empty() ? m_Checks.same : pair.same)
                {
                    const std::optional<double> a = baseline.Find(count.name);
                    const std::optional<double> b = candidate.Find(count.name);
                    if (!a && !b)
                        continue;
                    if (count.when != nullptr && baseline.Find(count.when) != candidate.Find(count.when))
                        continue;
                    if (!a || !b)
                    {
                        Fail(&candidate, (a ? candidate.name : baseline.name) + " prints no " + count.name + " but " +
                                             (a ? baseline.name : candidate.name) + " does");
                        baseline.failed = true;
                        continue;
                    }
                    const double allowed = count.tolerance * std::max(std::fabs(*a), std::fabs(*b));
                    if (!pair.same.empty() && (*a == 0.0 || *b == 0.0))
                    {
                        Kept& idle = *a == 0.0 ? baseline : candidate;
                        Fail(&idle, idle.name + " counted 0 " + count.name + ": the run did none of its work");
                        baseline.failed = candidate.failed = true;
                    }
                    if (std::fabs(*a - *b) > allowed)
                    {
                        Fail(&candidate, candidate.name + " counted " + Value(*b) + " " + count.name + " where " +
                                             baseline.name + " counted " + Value(*a));
                        baseline.failed = true;
                    }
                }
            }
        }
        if (matched == 0 && baselineRan && candidateRan)
            Fail(nullptr, std::string("no run of ") + pair.candidate + " matches a run of " + pair.baseline +
                              " by its arguments");
    }

    void CheckEveryCountPrinted()
    {
        auto printed = [&](const char* count)
        {
            for (const Kept& run : m_Runs)
                if (run.Find(count))
                    return;
            Fail(nullptr, std::string("no run printed the count ") + count);
        };
        for (const BenchCount& count : m_Checks.same)
            printed(count.name);
        for (const BenchChecks::Pair& pair : m_Checks.pairs)
            for (const BenchCount& count : pair.same)
                printed(count.name);
        for (const char* count : m_Checks.work)
            printed(count);
        for (const auto& [first, second] : m_Checks.equal)
        {
            printed(first);
            printed(second);
        }
        for (const char* count : m_Checks.zero)
            printed(count);
    }

    // For each pair, how many times the candidate's speed is the baseline's, run by run, measured in this one
    // process (items per second, or bytes per second for sides that count no items); none for runs that failed a
    // check, whose speed is not that of the same work.
    void PrintRatios()
    {
        std::string candidateName;
        for (const BenchChecks::Pair& pair : m_Checks.pairs)
            for (const Kept& baseline : m_Runs)
            {
                const bool items = baseline.rate >= 0.0;
                if ((!items && baseline.byteRate < 0.0) || !CandidateName(pair, baseline.name, candidateName))
                    continue;
                for (const Kept& candidate : m_Runs)
                {
                    const double baselineRate = items ? baseline.rate : baseline.byteRate;
                    const double candidateRate = items ? candidate.rate : candidate.byteRate;
                    if (!IsCandidateRun(candidate.name, candidateName, baseline.name) ||
                        candidate.aggregate != baseline.aggregate || candidate.repetition != baseline.repetition ||
                        candidateRate < 0.0)
                        continue;
                    if (baseline.failed || candidate.failed || baselineRate == 0.0)
                        GetOutputStream() << "ratio: none for " << candidate.name << " against " << baseline.name
                                          << ": a check failed\n";
                    else
                    {
                        char line[64];
                        std::snprintf(line, sizeof(line), "%.3g", candidateRate / baselineRate);
                        GetOutputStream() << "ratio: " << candidate.name << " runs " << line << "x the "
                                          << (items ? "items" : "bytes") << " per second of " << baseline.name << "\n";
                    }
                }
            }
    }

    BenchChecks m_Checks;
    std::vector<Kept> m_Runs;
    int m_Failures = 0;
};

// Runs the benchmarks benchmark::Initialize selected, then checks them: 0 when every check passed, 1 otherwise.
// out, when given, takes what the console reporter would print.
inline int RunCheckedBenchmarks(BenchChecks checks, std::ostream* out = nullptr)
{
    CheckingReporter reporter(std::move(checks));
    if (out)
    {
        reporter.SetOutputStream(out);
        reporter.SetErrorStream(out);
    }
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool unfiltered = filter.empty() || filter == "." || filter == "all";
    if (ran == 0)
    {
        reporter.GetOutputStream() << "check failed: no benchmark ran\n";
        return 1;
    }
    return reporter.Finish(unfiltered) == 0 ? 0 : 1;
}

// In the test configuration (ZORVA_BENCH_LINKED) every benchmark file is linked into one program, which saves a
// link per file: bench/<file> is a link to it, and it runs the file its name names. Each file's benchmarks are kept
// aside as they are declared and registered only when that file's main runs, so that a run sees its own alone.
#ifdef ZORVA_BENCH_LINKED
using BenchProgramMain = int (*)(int, char**);
// Adds a file's main and the benchmarks it declared (the file is named by its path, as __FILE__ gives it).
bool AddBenchProgram(const char* file, BenchProgramMain main, std::vector<benchmark::internal::Benchmark*>* kept);

// Registers what a file kept aside; declared before the benchmarks' own registration is redirected below.
inline void RegisterKeptBenchmarks(const std::vector<benchmark::internal::Benchmark*>& kept)
{
    for (benchmark::internal::Benchmark* bench : kept)
        ::benchmark::internal::RegisterBenchmarkInternal(bench);
}

namespace benchmark::internal
{
namespace
{
// One list per file: each file that includes this has its own.
inline std::vector<Benchmark*>& KeptBenchmarks()
{
    static std::vector<Benchmark*> kept;
    return kept;
}

inline Benchmark* KeepBenchmark(Benchmark* bench)
{
    KeptBenchmarks().push_back(bench);
    return bench;
}
} // namespace
} // namespace benchmark::internal

// The library's BENCHMARK macros register through this name.
#define RegisterBenchmarkInternal KeepBenchmark

// The file's main: ZORVA_BENCHMARK_ENTRY(argc, argv) { ... } in place of int main(int argc, char** argv).
#define ZORVA_BENCHMARK_ENTRY(argcName, argvName)                                                                      \
    static int BenchProgramEntry(int, char**);                                                                         \
    [[maybe_unused]] static const bool s_BenchProgramAdded =                                                           \
        AddBenchProgram(__FILE__, &BenchProgramEntry, &benchmark::internal::KeptBenchmarks());                         \
    static int BenchProgramEntry(int argcName, char** argvName)
#else
#define ZORVA_BENCHMARK_ENTRY(argcName, argvName) int main(int argcName, char** argvName)
#endif

// A main that brings the engine core up, runs the benchmarks and checks them; the arguments are those of
// BenchChecks: ZORVA_BENCHMARK_MAIN(.pairs = {{"Baseline", "Candidate"}}, .same = {"hits"}). A benchmark that
// counts real time carries "/real_time" in its name.
#define ZORVA_BENCHMARK_MAIN(...)                                                                                      \
    ZORVA_BENCHMARK_ENTRY(argc, argv)                                                                                  \
    {                                                                                                                  \
        GetMemoryManager().EnsureMainThreadInitialized();                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        const int status = RunCheckedBenchmarks(BenchChecks{__VA_ARGS__});                                             \
        benchmark::Shutdown();                                                                                         \
        return status;                                                                                                 \
    }

