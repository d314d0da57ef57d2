// The engine's allocators against the C library heap, each pair measured in the same run: 16 small blocks
// taken and given back in reverse order per iteration, in two shapes:
//   - separate call sites: memory is clobbered after every allocation, so each one starts from the
//     allocator's state in memory, as calls from unrelated code do;
//   - one scope: a function that takes its 16 blocks and gives them back; every pointer escapes through a
//     register, and memory is clobbered once after the allocations and once after the frees, so the frees
//     read what the allocations wrote and nothing folds.
// Beside them a bare bump over the same memory, the floor the stack allocator's bookkeeping sits on.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "bench/BenchmarkMain.h"

#include <cstdint>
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

// Not an allocator of the engine: the floor under the stack allocator's fast path. The same memory, state
// word (here the end alone), 16-byte header, top offset kept past the end and fit test, without the
// statistics (bytes, blocks, peak) and without marks for blocks freed out of order, which this floor does not
// take back. What separates the stack from it in the same run is what its bookkeeping costs.
class BumpFloor
{
public:
    explicit BumpFloor(size_t size) : m_Memory((char*)aligned_alloc(4096, size)), m_Size(size)
    {
        if (m_Memory)
            TopOffsetAt(m_Memory, 0) = 0;
    }
    ~BumpFloor() { free(m_Memory); }
    bool HasMemory() const { return m_Memory != nullptr; }

    void* Allocate(size_t size)
    {
        size_t span = (size + 15) & ~(size_t)15;
        uint64_t end = m_End;
        size_t top = end + 16;
        if (top + span + 16 > m_Size)
            return Refuse();
        char* memory = m_Memory;
        char* block = memory + top;
        *(uint64_t*)(block - 16) = end;
        TopOffsetAt(memory, top + span) = top;
        m_End = top + span;
        return block;
    }
    void Deallocate(void* p)
    {
        if (p == m_Memory + TopOffsetAt(m_Memory, m_End))
            m_End = *(uint64_t*)((char*)p - 16);
        else
            LeaveBlock();
    }

private:
    static uint64_t& TopOffsetAt(char* memory, size_t end) { return *(uint64_t*)(memory + end + 8); }
    // The stack's slow paths are calls that may touch its state, which keeps that state in memory through
    // a caller's loop; the floor's cold paths say the same.
    static void* Refuse()
    {
        asm volatile("" : : : "memory");
        return nullptr;
    }
    static void LeaveBlock() { asm volatile("" : : : "memory"); }

    uint64_t m_End = 0;
    char* m_Memory;
    size_t m_Size;
};

template <Shape shape> void BumpFloorAllocateFree(benchmark::State& state)
{
    BumpFloor floor(1024 * 1024);
    if (!floor.HasMemory())
    {
        state.SkipWithError("the floor's memory was refused");
        return;
    }
    // Reachable from outside, as the stack allocator is through its out-of-line constructor.
    Keep(&floor);
    AllocateAndFree<shape>(
        state, [&](size_t size) { return floor.Allocate(size); }, [&](void* p) { floor.Deallocate(p); });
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
BENCHMARK(BumpFloorAllocateFree<kSeparateCallSites>)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(DefaultLabelAllocateFree<kSeparateCallSites>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(MallocFree<kOneScope>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(TempLabelAllocateFree<kOneScope>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(StackAllocatorAllocateFree<kOneScope>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(BumpFloorAllocateFree<kOneScope>)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(DefaultLabelAllocateFree<kOneScope>)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"MallocFree<kSeparateCallSites>", "StackAllocatorAllocateFree<kSeparateCallSites>"},
                               {"MallocFree<kSeparateCallSites>", "TempLabelAllocateFree<kSeparateCallSites>"},
                               {"MallocFree<kOneScope>", "StackAllocatorAllocateFree<kOneScope>"},
                               {"MallocFree<kOneScope>", "TempLabelAllocateFree<kOneScope>"},
                               {"MallocFree<kSeparateCallSites>", "BumpFloorAllocateFree<kSeparateCallSites>"},
                               {"MallocFree<kOneScope>", "BumpFloorAllocateFree<kOneScope>"}},
                     .same = {"blocks/iteration", "items"})
