// One million rotations of a vector by a quaternion, each followed by a normalisation: with the script value
// types (the script's own rotation formula and thresholded Normalize) against the engine's math types
// (rotation by quaternion products, plain Normalize), in one run over the same inputs.

#include "bench/BenchmarkMain.h"

#include "Runtime/Math/Quaternion.h"
#include "ScriptAPI/Core/Quaternion.h"

#include "Tarvik/GC.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int kCount = 1000000;
constexpr int kTable = 1024; // inputs cycle through a table that stays in the cache

struct Inputs
{
    std::vector<Quaternionf> rotations;
    std::vector<Vector3f> vectors;

    Inputs() : rotations(kTable), vectors(kTable)
    {
        for (int i = 0; i < kTable; ++i)
        {
            const float half = 0.003f * float(i);
            const Vector3f axis = Normalize(Vector3f(std::sin(float(i)), 1.0f, std::cos(float(i))));
            rotations[i] = Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half),
                                       std::cos(half));
            vectors[i] = Vector3f(1.0f + 0.01f * float(i), -2.0f, 0.5f);
        }
    }
};

const Inputs& SharedInputs()
{
    static const Inputs inputs;
    return inputs;
}

void BM_ScriptTypes(benchmark::State& state)
{
    const Inputs& in = SharedInputs();
    const auto* rotations = reinterpret_cast<const ZorvaEngine::Quaternion*>(in.rotations.data());
    const auto* vectors = reinterpret_cast<const ZorvaEngine::Vector3*>(in.vectors.data());
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCount; ++i)
        {
            const int k = i & (kTable - 1);
            const ZorvaEngine::Vector3 r = ZorvaEngine::Vector3::Normalize(rotations[k] * vectors[k]);
            sum += r.x + r.y + r.z;
        }
        Keep(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ScriptTypes)->Name("RotateAndNormalize/script_types")->Unit(benchmark::kMillisecond);

void BM_EngineTypes(benchmark::State& state)
{
    const Inputs& in = SharedInputs();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCount; ++i)
        {
            const int k = i & (kTable - 1);
            const Vector3f r = Normalize(RotateVectorByQuat(in.rotations[k], in.vectors[k]));
            sum += r.x + r.y + r.z;
        }
        Keep(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EngineTypes)->Name("RotateAndNormalize/engine_types")->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_ENTRY(argc, argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    // A zero vector's Normalize reads a class constant, which needs the script runtime.
    Tarvik::InitializeRuntime();
    benchmark::Initialize(&argc, argv);
    const int status = RunCheckedBenchmarks(
        {.pairs = {{"RotateAndNormalize/engine_types", "RotateAndNormalize/script_types"}}, .same = {"items"}});
    benchmark::Shutdown();
    return status;
}
