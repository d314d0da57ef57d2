// Fixed-size blocks from a MemoryPool against the same blocks from the memory manager's default
// allocator, both in bursts of 256 allocations and frees.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/MemoryPool.h"

#include "bench/BenchmarkMain.h"

namespace
{
// Every block of a burst is live before the first is freed, so an allocator has to hand out 256
// distinct blocks and cannot serve one block over and over.
constexpr int kBurst = 256;
constexpr size_t kBlockSize = 48;

void MemoryManagerBlocks(benchmark::State& state)
{
    void* blocks[kBurst];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = ZORVA_MALLOC(kMemDefault, kBlockSize);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            ZORVA_FREE(kMemDefault, block);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(MemoryManagerBlocks);

void MemoryPoolBlocks(benchmark::State& state)
{
    // Made before the timed loop and kept for all iterations, so building and destroying the pool
    // is not measured.
    MemoryPool pool(kMemPoolAlloc, kBlockSize, 0x8000);
    void* blocks[kBurst];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = pool.Allocate();
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            pool.Deallocate(block);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(MemoryPoolBlocks);
} // namespace

// An entry of its own, because the memory manager has to be initialised on the main thread before
// the benchmarks allocate from it. The result of the checks becomes the exit status.
ZORVA_BENCHMARK_ENTRY(argc, argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    benchmark::Initialize(&argc, argv);
    const int status =
        RunCheckedBenchmarks({.pairs = {{"MemoryManagerBlocks", "MemoryPoolBlocks"}}, .same = {"items"}});
    benchmark::Shutdown();
    return status;
}
