// The job system against its baselines, each pair in the same run: an empty job scheduled and completed
// against a direct call; a parallel-for over 100,000 indices against the same loop run serially; the
// job-temporary allocator against malloc from 8 threads. The jobbed sides take the worker count as their
// argument.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "bench/BenchmarkMain.h"
#include "bench/JobBench.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
void EmptyJob(void* userData)
{
    benchmark::DoNotOptimize(userData);
}

void DirectCall(benchmark::State& state)
{
    jobbench::UseWorkers(state);
    void (*volatile function)(void*) = EmptyJob;
    for (auto _ : state)
        function(nullptr);
}

void ScheduleAndCompleteEmptyJob(benchmark::State& state)
{
    jobbench::UseWorkers(state);
    for (auto _ : state)
    {
        JobFence fence = ScheduleJobAndGetFence(EmptyJob, nullptr);
        CompleteFence(fence);
    }
}

constexpr size_t kIndices = 100000;

struct LoopData
{
    std::vector<float> input;
    std::vector<float> output;
    JobRange ranges[kMaxJobRanges];
    LoopData() : input(kIndices), output(kIndices)
    {
        for (size_t i = 0; i < kIndices; ++i)
            input[i] = (float)i * 0.001f;
    }
};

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
    }
    state.SetItemsProcessed(state.iterations() * kIndices);
}

void RunRange(void* userData, unsigned job)
{
    LoopData& data = *static_cast<LoopData*>(userData);
    const JobRange& range = data.ranges[job];
    for (size_t i = range.startIndex; i < range.startIndex + range.count; ++i)
        Work(data, i);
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
    state.SetItemsProcessed(state.iterations() * kIndices);
    state.counters["workers"] = GetJobQueueThreadCount();
}

constexpr int kBlocks = 16;

template <class Allocate, class Free> void AllocateAndFree(benchmark::State& state, Allocate allocate, Free release)
{
    void* blocks[kBlocks];
    size_t size = 64;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; ++i)
        {
            blocks[i] = allocate(size + (size_t)i * 16);
            Keep(blocks[i]);
        }
        for (int i = 0; i < kBlocks; ++i)
            release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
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

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"DirectCall", "ScheduleAndCompleteEmptyJob"}, {"SerialLoop", "ParallelForLoop"}},
                         .work = {"workers"});
