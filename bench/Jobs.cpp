// The job system against its baselines, each pair in the same run: an empty job scheduled and completed
// against a direct call; a parallel-for over 100,000 indices against the same loop run serially; the
// job-temporary allocator against malloc from 8 threads. The jobbed sides take the worker count as their
// argument. Each side counts what ran: the empty function's calls, the indices its loop or ranges computed (and
// the sum of the outputs), the blocks the allocator gave.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "bench/BenchmarkMain.h"
#include "bench/JobBench.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Counts its calls in the count it is given: one job at a time runs it, and its fence is completed before the
// count is read again.
void EmptyJob(void* userData)
{
    ++*static_cast<int64_t*>(userData);
}

void ReportCalls(benchmark::State& state, int64_t calls)
{
    state.counters["calls"] = double(calls);
    state.SetItemsProcessed(calls);
}

void DirectCall(benchmark::State& state)
{
    jobbench::UseWorkers(state);
    void (*volatile function)(void*) = EmptyJob;
    int64_t calls = 0;
    for (auto _ : state)
        function(&calls);
    ReportCalls(state, calls);
}

void ScheduleAndCompleteEmptyJob(benchmark::State& state)
{
    jobbench::UseWorkers(state);
    int64_t calls = 0;
    for (auto _ : state)
    {
        JobFence fence = ScheduleJobAndGetFence(EmptyJob, &calls);
        CompleteFence(fence);
    }
    ReportCalls(state, calls);
}

constexpr size_t kIndices = 100000;

struct LoopData
{
    std::vector<float> input;
    std::vector<float> output;
    JobRange ranges[kMaxJobRanges];
    // The indices the ranges computed, added once a range.
    std::atomic<int64_t> computed{0};
    LoopData() : input(kIndices), output(kIndices)
    {
        for (size_t i = 0; i < kIndices; ++i)
            input[i] = (float)i * 0.001f;
    }
};

// The indices computed and the sum of the outputs, in index order.
void ReportLoop(benchmark::State& state, const LoopData& data)
{
    double sum = 0.0;
    for (float output : data.output)
        sum += output;
    state.counters["indices"] = double(data.computed.load());
    state.counters["output sum"] = sum;
    state.SetItemsProcessed(data.computed.load());
}

inline void Work(LoopData& data, size_t i)
{
    data.output[i] = std::sqrt(data.input[i]) * std::sin(data.input[i]) + std::cos(data.input[i] * 0.5f);
}

void SerialLoop(benchmark::State& state)
{
    jobbench::UseWorkers(state);
    LoopData data;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kIndices; ++i)
            Work(data, i);
        Keep(data.output[kIndices - 1]);
        data.computed.fetch_add(int64_t(kIndices), std::memory_order_relaxed);
    }
    ReportLoop(state, data);
}

void RunRange(void* userData, unsigned job)
{
    LoopData& data = *static_cast<LoopData*>(userData);
    const JobRange& range = data.ranges[job];
    for (size_t i = range.startIndex; i < range.startIndex + range.count; ++i)
        Work(data, i);
    data.computed.fetch_add(int64_t(range.count), std::memory_order_relaxed);
}

void ParallelForLoop(benchmark::State& state)
{
    jobbench::UseWorkers(state);
    LoopData data;
    for (auto _ : state)
    {
        int jobs = ConfigureJobRanges(data.ranges, kIndices, 1024);
        JobFence fence;
        ScheduleJobForEach(fence, RunRange, &data, (unsigned)jobs);
        CompleteFence(fence);
        Keep(data.output[kIndices - 1]);
    }
    ReportLoop(state, data);
    state.counters["workers"] = GetJobQueueThreadCount();
}

constexpr int kBlocks = 16;

template <class Allocate, class Free> void AllocateAndFree(benchmark::State& state, Allocate allocate, Free release)
{
    void* blocks[kBlocks];
    size_t size = 64;
    int64_t given = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; ++i)
        {
            blocks[i] = allocate(size + (size_t)i * 16);
            Keep(blocks[i]);
            given += blocks[i] != nullptr ? 1 : 0;
        }
        for (int i = 0; i < kBlocks; ++i)
            release(blocks[i]);
    }
    // Summed over the threads, as their iterations are.
    state.counters["blocks"] = double(given);
    state.SetItemsProcessed(given);
}

void MallocFromThreads(benchmark::State& state)
{
    AllocateAndFree(
        state, [](size_t size) { return malloc(size); }, [](void* p) { free(p); });
}

void JobTempAllocatorFromThreads(benchmark::State& state)
{
    AllocateAndFree(
        state, [](size_t size) { return ZORVA_MALLOC(kMemTempJobAlloc, size); },
        [](void* p) { ZORVA_FREE(kMemTempJobAlloc, p); });
}
} // namespace

BENCHMARK(DirectCall)->Apply(jobbench::WorkerCounts)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ScheduleAndCompleteEmptyJob)->Apply(jobbench::WorkerCounts)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(SerialLoop)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(ParallelForLoop)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(MallocFromThreads)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(JobTempAllocatorFromThreads)->Threads(1)->Threads(8)->UseRealTime();

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"DirectCall", "ScheduleAndCompleteEmptyJob", {"calls/iteration"}},
                                   {"SerialLoop", "ParallelForLoop", {"indices/iteration", "output sum"}},
                                   {"MallocFromThreads", "JobTempAllocatorFromThreads", {"blocks/iteration"}}},
                         .work = {"workers"});
