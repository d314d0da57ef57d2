// The engine's allocators against the C library heap, each pair measured in the same run: 16 small blocks
// taken and given back in reverse order per iteration.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "bench/BenchmarkMain.h"

#include <cstdlib>

namespace
{
constexpr int kBlocks = 16;

template <class Allocate, class Free> void AllocateAndFree(benchmark::State& state, Allocate allocate, Free release)
{
    size_t size = (size_t)state.range(0);
    void* blocks[kBlocks];
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = allocate(size);
            Keep(block);
        }
        for (int i = kBlocks - 1; i >= 0; --i)
            release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void MallocFree(benchmark::State& state)
{
    AllocateAndFree(
        state, [](size_t size) { return malloc(size); }, [](void* p) { free(p); });
}

// Label 1 through the memory manager: the calling thread's stack allocator.
void TempLabelAllocateFree(benchmark::State& state)
{
    AllocateAndFree(
        state, [](size_t size) { return ZORVA_MALLOC(kMemTempAlloc, size); },
        [](void* p) { ZORVA_FREE(kMemTempAlloc, p); });
}

// The stack allocator itself, as code holding it calls it.
void StackAllocatorAllocateFree(benchmark::State& state)
{
    StackAllocator stack(1024 * 1024, kMemTempOverflow, "bench");
    AllocateAndFree(
        state, [&](size_t size) { return stack.Allocate(size, 16); }, [&](void* p) { stack.Deallocate(p); });
}

// Label 10 through the memory manager: the default heap allocator.
void DefaultLabelAllocateFree(benchmark::State& state)
{
    AllocateAndFree(
        state, [](size_t size) { return ZORVA_MALLOC(kMemDefault, size); },
        [](void* p) { ZORVA_FREE(kMemDefault, p); });
}

BENCHMARK(MallocFree)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(TempLabelAllocateFree)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(StackAllocatorAllocateFree)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(DefaultLabelAllocateFree)->Arg(16)->Arg(64)->Arg(256);
} // namespace

ZORVA_BENCHMARK_MAIN()
