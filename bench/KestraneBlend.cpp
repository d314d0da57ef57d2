// One blend of an animation mixer: four weighted inputs of 1,000 positions, 1,000 quaternions and 1,000 floats
// accumulated into one value array, then finished with the defaults (the weights add up to 0.85, so every
// value takes its default's share and every quaternion is normalised). The SSE path against the plain-float
// path over the same arrays, in one run; both print the same count of blended values and the same checksum.

#include "bench/BenchmarkMain.h"

#include "Modules/Animation/kestrane/ValueArrayBlend.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
using namespace kestrane;

constexpr uint32_t kValuesPerKind = 1000;
constexpr int kInputs = 4;
const float kWeights[kInputs] = {0.1f, 0.2f, 0.3f, 0.25f};

// Everything after the heap is allocated from it and shaped by the one constant, so the heap has
// to be ready first and the constant filled before any array, mask or weight is created from it.
struct BlendWorld
{
    memory::HeapAllocator heap{kMemAnimation};
    ValueArrayConstant* constant;
    ValueArray* inputs[kInputs];
    ValueArray* defaults;
    ValueArray* result;
    ValueArrayMask* all;
    ValueArrayMask* written;
    ValueArrayWeight* weights;

    BlendWorld()
    {
        constant = CreateValueArrayConstant(kLastType, 3 * kValuesPerKind, heap);
        const uint32_t kinds[3] = {kPositionType, kQuaternionType, kFloatType};
        for (uint32_t i = 0; i < 3 * kValuesPerKind; ++i)
        {
            // The kinds are interleaved while each kind keeps its own dense index: i = 7 gives
            // kinds[1], a quaternion, at index 2. Each kind thus covers indices 0 to 999.
            constant->m_ValueArray[i].m_Type = kinds[i % 3];
            constant->m_ValueArray[i].m_Index = i / 3;
        }
        // The fixed seed keeps the inputs the same from run to run of one build. Both paths read
        // these same arrays, so their checksums can be compared.
        std::mt19937 random(218);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (ValueArray*& input : inputs)
        {
            input = CreateValueArray(constant, heap);
            for (uint32_t i = 0; i < kValuesPerKind; ++i)
            {
                input->m_PositionValues[i] = float3(value(random), value(random), value(random));
                input->m_QuaternionValues[i] =
                    math::scalar::QuatNormalizeSafe(float4(value(random), value(random), value(random), value(random)));
                input->m_FloatValues[i] = value(random);
            }
        }
        defaults = CreateValueArray(constant, heap);
        result = CreateValueArray(constant, heap);
        all = CreateValueArrayMask(constant, heap);
        ValueArrayMaskFill(all, true);
        written = CreateValueArrayMask(constant, heap);
        weights = CreateValueArrayWeight(constant, heap);
    }

    // Path selects the implementation for both steps. The written mask is cleared before the first
    // input, while result and weights are not reset here. Finishing must come last, since it takes
    // the mask and weights that the four accumulations filled.
    template <class Path> void Blend()
    {
        ValueArrayMaskClear(written);
        for (int i = 0; i < kInputs; ++i)
            ValueArrayAccumulate<Path>(inputs[i], all, result, written, weights, kWeights[i]);
        ValueArrayFinishAccumulation<Path>(defaults, written, weights, result);
    }

    double Checksum() const
    {
        double sum = 0.0;
        for (uint32_t i = 0; i < kValuesPerKind; ++i)
        {
            const float3& p = result->m_PositionValues[i];
            const float4& q = result->m_QuaternionValues[i];
            // The eight terms of one index are added as floats, and only the running sum is
            // double.
            sum += p.x + p.y + p.z + q.x + q.y + q.z + q.w + result->m_FloatValues[i];
        }
        return sum;
    }
};

BlendWorld& Shared()
{
    // Built on the first call and then shared, so setup stays outside the timed loops.
    static BlendWorld world;
    return world;
}

template <class Path> void Run(benchmark::State& state)
{
    BlendWorld& world = Shared();
    for (auto _ : state)
    {
        world.Blend<Path>();
        Keep(world.result->m_QuaternionValues[kValuesPerKind - 1].w);
    }
    // One iteration counts 3 * 1000 * 4 = 12,000 items, one per value and input.
    state.SetItemsProcessed(state.iterations() * 3 * kValuesPerKind * kInputs);
    state.counters["inputs"] = kInputs;
    state.counters["values"] = 3 * kValuesPerKind;
    // Summed after the loop, so this pass is not timed, and it reflects the last blend only.
    state.counters["checksum"] = world.Checksum();
}

void AccumulateAndFinishScalar(benchmark::State& state)
{
    Run<ScalarBlend>(state);
}

void AccumulateAndFinishSimd(benchmark::State& state)
{
    Run<SimdBlend>(state);
}
} // namespace

BENCHMARK(AccumulateAndFinishScalar)->Unit(benchmark::kMicrosecond);
BENCHMARK(AccumulateAndFinishSimd)->Unit(benchmark::kMicrosecond);

// The checksum has a tolerance because vector and scalar arithmetic can round differently; the
// counts are listed without one.
ZORVA_BENCHMARK_MAIN(.pairs = {{"AccumulateAndFinishScalar", "AccumulateAndFinishSimd"}},
                     .same = {{"checksum", 1e-5}, "inputs", "values", "items"})
