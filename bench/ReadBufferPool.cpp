// The read-buffer pool that clip bytes are served from, against malloc and free of the same sizes, in one run:
// each iteration takes a buffer of 200 KiB or 2 MiB (the pool's 256 KiB and 2 MiB buckets), writes its first
// and last byte as a reader would, and gives it back. Both sides print the buffers and bytes per iteration.
// Single-threaded: CPU time of the process.

#include "Modules/Video/Public/Media/AVFoundation/ReadBufferPool.h"
#include "bench/BenchmarkMain.h"

#include <cstdlib>

namespace
{
void Touch(void* buffer, size_t size)
{
    static_cast<volatile uint8_t*>(buffer)[0] = 1;
    static_cast<volatile uint8_t*>(buffer)[size - 1] = 2;
}

void PoolAcquireRelease(benchmark::State& state)
{
    const uint32_t size = uint32_t(state.range(0));
    // Without the trim timer: the benchmark's buffer never rests long enough for one to matter.
    ReadBufferPool pool(false);
    for (auto _ : state)
    {
        void* buffer = pool.AcquireReadBuffer(size);
        Touch(buffer, size);
        pool.ReleaseReadBuffer(Opaque(buffer), size);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["buffers"] = 1;
    state.counters["bytes"] = size;
}

void MallocFree(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* buffer = std::malloc(size);
        Touch(buffer, size);
        std::free(Opaque(buffer));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["buffers"] = 1;
    state.counters["bytes"] = double(size);
}
} // namespace

BENCHMARK(MallocFree)->Arg(200 * 1024)->Arg(2 * 1024 * 1024)->MeasureProcessCPUTime();
BENCHMARK(PoolAcquireRelease)->Arg(200 * 1024)->Arg(2 * 1024 * 1024)->MeasureProcessCPUTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"MallocFree", "PoolAcquireRelease"}}, .same = {"buffers", "bytes", "items"});
