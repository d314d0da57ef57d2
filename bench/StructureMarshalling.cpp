// A script structure of plain fields crossing into a native buffer must cost a copy: the runtime's
// StructureToPtr of a 64-byte all-plain structure against memcpy of the same 64 bytes, one run.
#include "Tarvik/GC.h"
#include "Tarvik/Marshal.h"
#include "Tarvik/Registration.h"

#include "bench/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace Bench
{
// A 4x4 matrix of floats: the translated type has one field per element.
struct PlainMatrix
{
    TARVIK_STRUCT(PlainMatrix)
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
};
static_assert(sizeof(PlainMatrix) == 64);
} // namespace Bench

TARVIK_REGISTER(Bench::PlainMatrix, "Bench.dll", "Bench", "PlainMatrix")
{
    using Bench::PlainMatrix;
    r.Field("m00", &PlainMatrix::m00);
    r.Field("m10", &PlainMatrix::m10);
    r.Field("m20", &PlainMatrix::m20);
    r.Field("m30", &PlainMatrix::m30);
    r.Field("m01", &PlainMatrix::m01);
    r.Field("m11", &PlainMatrix::m11);
    r.Field("m21", &PlainMatrix::m21);
    r.Field("m31", &PlainMatrix::m31);
    r.Field("m02", &PlainMatrix::m02);
    r.Field("m12", &PlainMatrix::m12);
    r.Field("m22", &PlainMatrix::m22);
    r.Field("m32", &PlainMatrix::m32);
    r.Field("m03", &PlainMatrix::m03);
    r.Field("m13", &PlainMatrix::m13);
    r.Field("m23", &PlainMatrix::m23);
    r.Field("m33", &PlainMatrix::m33);
}

namespace
{
constexpr int kCopies = 1024;

Bench::PlainMatrix SampleMatrix()
{
    Bench::PlainMatrix m{};
    m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
    m.m03 = 4.0f;
    return m;
}

void StructureToPtrPlain64(benchmark::State& state)
{
    Bench::PlainMatrix value = SampleMatrix();
    alignas(16) unsigned char native[64];
    for (auto _ : state)
    {
        for (int i = 0; i < kCopies; ++i)
        {
            value.m30 = static_cast<float>(i);
            Tarvik::Marshal::StructureToPtr(*Opaque(&value), Opaque(native), false);
            benchmark::ClobberMemory();
        }
    }
    Keep(native[12]);
    state.SetItemsProcessed(state.iterations() * kCopies);
}
BENCHMARK(StructureToPtrPlain64);

// The baseline: the same 64 bytes with memcpy, through pointers the compiler cannot see through, so that
// the copy is really made on every round.
void MemcpyPlain64(benchmark::State& state)
{
    Bench::PlainMatrix value = SampleMatrix();
    alignas(16) unsigned char native[64];
    for (auto _ : state)
    {
        for (int i = 0; i < kCopies; ++i)
        {
            value.m30 = static_cast<float>(i);
            std::memcpy(Opaque(native), Opaque(&value), sizeof(value));
            benchmark::ClobberMemory();
        }
    }
    Keep(native[12]);
    state.SetItemsProcessed(state.iterations() * kCopies);
}
BENCHMARK(MemcpyPlain64);
} // namespace

ZORVA_BENCHMARK_ENTRY(argc, argv)
{
    Tarvik::InitializeRuntime();
    benchmark::Initialize(&argc, argv);
    const int status = RunCheckedBenchmarks({.pairs = {{"MemcpyPlain64", "StructureToPtrPlain64"}}, .same = {"items"}});
    benchmark::Shutdown();
    return status;
}
