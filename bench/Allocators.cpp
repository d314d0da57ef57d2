// The engine's allocators against the C library heap, each pair measured in the same run.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{
// Takes the value by const reference: the writable form of DoNotOptimize is miscompiled by this compiler
// with the packaged benchmark library.
template <class T> inline void Keep(const T& value)
{
    benchmark::DoNotOptimize(value);
}

constexpr int kBlocks = 16;

void MallocFree(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    void* blocks[kBlocks];
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = malloc(size);
            Keep(block);
        }
        for (int i = kBlocks - 1; i >= 0; --i)
            free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

// Label 1 through the memory manager: the calling thread's stack allocator.
void TempLabelAllocateFree(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    void* blocks[kBlocks];
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = ZORVA_MALLOC(kMemTempAlloc, size);
            Keep(block);
        }
        for (int i = kBlocks - 1; i >= 0; --i)
            ZORVA_FREE(kMemTempAlloc, blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

// The stack allocator itself, as code holding it calls it.
void StackAllocatorAllocateFree(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    StackAllocator stack(1024 * 1024, kMemTempOverflow, "bench");
    void* blocks[kBlocks];
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = stack.Allocate(size, 16);
            Keep(block);
        }
        for (int i = kBlocks - 1; i >= 0; --i)
            stack.Deallocate(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

// Label 10 through the memory manager: the default heap allocator.
void DefaultLabelAllocateFree(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    void* blocks[kBlocks];
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = ZORVA_MALLOC(kMemDefault, size);
            Keep(block);
        }
        for (int i = kBlocks - 1; i >= 0; --i)
            ZORVA_FREE(kMemDefault, blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

BENCHMARK(MallocFree)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(TempLabelAllocateFree)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(StackAllocatorAllocateFree)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(DefaultLabelAllocateFree)->Arg(16)->Arg(64)->Arg(256);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
