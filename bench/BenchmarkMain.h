#pragma once
// Shared by the benchmark programs: the engine core comes up before any benchmark runs.

#include "Runtime/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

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

#define ZORVA_BENCHMARK_MAIN()                                                                                         \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        GetMemoryManager().EnsureMainThreadInitialized();                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
