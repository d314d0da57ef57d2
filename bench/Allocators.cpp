// The engine's allocators against the C library heap, each pair measured in the same run: 16 small blocks
// taken and given back in reverse order per iteration, in two shapes:
//   - separate call sites: memory is clobbered after every allocation, so each one starts from the
//     allocator's state in memory, as calls from unrelated code do;
//   - one scope: a function that takes its 16 blocks and gives them back; every pointer escapes through a
//     register, and memory is clobbered once after the allocations and once after the frees, so the frees
//     read what the allocations wrote and nothing folds.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "bench/BenchmarkMain.h"

#include <cstdlib>

namespace
{
constexpr int kBlocks = 16;

enum Shape
{
    kSeparateCallSites,
    kOneScope,
};

template <Shape shape, class Allocate, class Free>
void AllocateAndFree(benchmark::State& state, Allocate allocate, Free release)
{
    size_t size = (size_t)state.range(0);
    void* blocks[kBlocks];
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = allocate(size);
            if constexpr (shape == kSeparateCallSites)
                Keep(block);
            else
                asm volatile("" : : "r"(block));
        }
        if constexpr (shape == kOneScope)
            benchmark::ClobberMemory();
        for (int i = kBlocks - 1; i >= 0; --i)
            release(blocks[i]);
        if constexpr (shape == kOneScope)
            benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
    state.counters["blocks"] = double(state.iterations() * kBlocks);
}

template <Shape shape> void MallocFree(benchmark::State& state)
{
    AllocateAndFree<shape>(
        state, [](size_t size) { return malloc(size); }, [](void* p) { free(p); });
}

// Label 1 through the memory manager: the calling thread's stack allocator.
template <Shape shape> void TempLabelAllocateFree(benchmark::State& state)
{
    AllocateAndFree<shape>(
        state, [](size_t size) { return ZORVA_MALLOC(kMemTempAlloc, size); },
        [](void* p) { ZORVA_FREE(kMemTempAlloc, p); });
}

// The stack allocator itself, as code holding it calls it.
template <Shape shape> void StackAllocatorAllocateFree(benchmark::State& state)
{
    StackAllocator stack(1024 * 1024, kMemTempOverflow, "bench");
    AllocateAndFree<shape>(
        state, [&](size_t size) { return stack.Allocate(size, 16); }, [&](void* p) { stack.Deallocate(p); });
}

// Label 10 through the memory manager: the default heap allocator.
template <Shape shape> void DefaultLabelAllocateFree(benchmark::State& state)
{
    AllocateAndFree<shape>(
        state, [](size_t size) { return ZORVA_MALLOC(kMemDefault, size); },
        [](void* p) { ZORVA_FREE(kMemDefault, p); });
}

BENCHMARK(MallocFree<kSeparateCallSites>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(TempLabelAllocateFree<kSeparateCallSites>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(StackAllocatorAllocateFree<kSeparateCallSites>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(DefaultLabelAllocateFree<kSeparateCallSites>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(MallocFree<kOneScope>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(TempLabelAllocateFree<kOneScope>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(StackAllocatorAllocateFree<kOneScope>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(DefaultLabelAllocateFree<kOneScope>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
} // namespace

ZORVA_BENCHMARK_MAIN_WITH_RATIOS({"MallocFree<kSeparateCallSites>", "StackAllocatorAllocateFree<kSeparateCallSites>"},
                                 {"MallocFree<kSeparateCallSites>", "TempLabelAllocateFree<kSeparateCallSites>"},
                                 {"MallocFree<kOneScope>", "StackAllocatorAllocateFree<kOneScope>"},
                                 {"MallocFree<kOneScope>", "TempLabelAllocateFree<kOneScope>"})
