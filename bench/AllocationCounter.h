#pragma once
// Counts every heap allocation of the process while counting is on: the C allocation functions are replaced
// by ones that count, then hand on to the C library's own; under the address or thread sanitizer, whose builds
// link every benchmark file into one program, the sanitizer's allocation hook counts instead. Without a
// sanitizer it defines the C functions, so one file of a program includes it.

#include <benchmark/benchmark.h>

#include "Tarvik/GC.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace allocationcounter
{
inline std::atomic<bool> s_Counting{false};
inline std::atomic<uint64_t> s_Allocations{0};

inline void Count()
{
    if (s_Counting.load(std::memory_order_relaxed))
        s_Allocations.fetch_add(1, std::memory_order_relaxed);
}

// Heap blocks and script-heap bytes per frame over a whole run, set as the run's counters; each frame
// stands for `itemsPerFrame` items.
struct FrameCounters
{
    explicit FrameCounters(benchmark::State&, int64_t items = 1)
        : scriptBytes(Tarvik::GC::TotalAllocatedBytes()), itemsPerFrame(items)
    {
        s_Allocations.store(0);
        s_Counting.store(true);
    }
    void Report(benchmark::State& state) const
    {
        s_Counting.store(false);
        const double frames = double(state.iterations());
        state.counters["heap_blocks_per_frame"] = double(s_Allocations.load()) / frames;
        state.counters["script_bytes_per_frame"] = double(Tarvik::GC::TotalAllocatedBytes() - scriptBytes) / frames;
        state.SetItemsProcessed(int64_t(state.iterations()) * itemsPerFrame);
    }
    size_t scriptBytes;
    int64_t itemsPerFrame;
};
} // namespace allocationcounter

// The build's own marks as well: clang (the fuzz configuration's) does not define the compiler's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(ZORVA_ASAN) || defined(ZORVA_TSAN)
// A sanitizer's allocator serves every allocation and must not be replaced: its allocation hook counts
// them instead (the runtime's interface, which this compiler ships no header for).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace allocationcounter
{
inline void CountHook(const volatile void*, size_t)
{
    Count();
}
// The runtime takes a pair of hooks or none.
inline void FreeHook(const volatile void*) {}
inline const int s_Hooked = __sanitizer_install_malloc_and_free_hooks(&CountHook, &FreeHook);
} // namespace allocationcounter
#else
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);

extern "C" void* malloc(size_t size)
{
    allocationcounter::Count();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    allocationcounter::Count();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size)
{
    allocationcounter::Count();
    return __libc_realloc(pointer, size);
}

extern "C" void* memalign(size_t alignment, size_t size)
{
    allocationcounter::Count();
    return __libc_memalign(alignment, size);
}

extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    allocationcounter::Count();
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** out, size_t alignment, size_t size)
{
    allocationcounter::Count();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr)
        return 12; // ENOMEM
    *out = pointer;
    return 0;
}
#endif
