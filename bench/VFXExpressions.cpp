// One evaluation of an effect's expressions: 1,000 float3 records (multiply, add, saturate, transform position,
// each reading the previous result) interpreted by the expression container, against the same arithmetic as one
// plain loop over the same words, in one run. Both sides print the records they computed and the checksum of the
// words they left; the checks fail when the sides differ or the evaluation took a heap block (no bake waits).

#include "Modules/VFX/Public/VFXEvaluationContext.h"
#include "Modules/VFX/Public/VFXExpressionContainer.h"
#include "Modules/VFX/Public/VFXFrameBatch.h"
#include "Modules/VFX/Public/VFXValueContainer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// Last: the headers above declare the allocation functions (through the intrinsics headers) that it defines.
#include "bench/AllocationCounter.h"
#include "bench/BenchmarkMain.h"

namespace
{
// Builds one expression graph and its starting words once, then lets two benchmarks compute the
// same results from them. InterpretedEvaluation copies the container and the words and has the
// container evaluate them in place; PlainLoop copies only the words and applies the four
// operations in a switch. The offsets 0, 3, 19 and 22 that PlainLoop uses follow from the order of
// the add calls in Graph, so a change there or in kOperations must be carried into PlainLoop.
constexpr int32_t kRecords = 1000;
constexpr int32_t kMultiply = 25, kAdd = 27, kSaturate = 19, kTransformPosition = 41;
constexpr int32_t kOperations[4] = {kMultiply, kAdd, kSaturate, kTransformPosition};

// The list: b (float3) at 0, the matrix at 3, the seed float3 at 19, then the records' results.
struct Graph
{
    VFXExpressionContainer container;
    std::vector<uint32_t> initial;

    Graph()
    {
        int32_t next = 0;
        // Returns the index of the new expression, not its word offset: a and b name earlier
        // expressions, while valueIndex is the running sum of the word counts, here 0, 3, 19, then
        // 22, 25 and so on.
        const auto add = [&](int32_t op, int32_t words, int32_t a, int32_t b)
        {
            VFXExpressionContainer::Expression e;
            e.op = op;
            e.valueIndex = next;
            e.data[0] = a;
            e.data[1] = b;
            e.data[3] = op == kTransformPosition ? 0 : (op == kVFXValueOp && words == 16 ? 12 : 3);
            next += words;
            container.m_Expressions.push_back(e);
            return int32_t(container.m_Expressions.size()) - 1;
        };
        const int32_t b = add(kVFXValueOp, 3, 0, 0);
        const int32_t matrix = add(kVFXValueOp, 16, 0, 0);
        int32_t previous = add(kVFXValueOp, 3, 0, 0);
        for (int32_t i = 0; i < kRecords; ++i)
        {
            const int32_t op = kOperations[i % 4];
            // A transform takes the matrix first and the previous result second; the other
            // operations take the previous result first. Record 0 multiplies the seed by b, giving
            // about (0.225, 0.3, 0.225), and record 1 adds b to that.
            previous = op == kTransformPosition ? add(op, 3, matrix, previous) : add(op, 3, previous, b);
        }
        container.Refresh();
        // The count is read after Refresh. PlainLoop writes up to word 22 + 3 * 1000 - 1 = 3021,
        // so it relies on at least 3,022 words.
        initial.assign(container.GetRequiredValueCount(), 0u);
        const float bValues[3] = {0.75f, 0.5f, 0.25f};
        std::memcpy(initial.data(), bValues, sizeof(bValues));
        Matrix4x4f m;
        m.SetTRS(Vector3f(0.1f, -0.2f, 0.05f), EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)),
                 Vector3f(0.9f, 1.1f, 1.0f));
        std::memcpy(initial.data() + 3, m.GetPtr(), sizeof(float) * 16);
        const float seed[3] = {0.3f, 0.6f, 0.9f};
        std::memcpy(initial.data() + 19, seed, sizeof(seed));
    }
};

const Graph& GetGraph()
{
    static Graph s_Graph;
    return s_Graph;
}

uint64_t Checksum(const uint32_t* words, size_t count)
{
    // Multiplying before each addition makes the order of the words count: 1, 2 gives 1000005 and
    // 2, 1 gives 2000007. Overflow wraps modulo 2^64.
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = sum * 1000003u + words[i];
    return sum;
}

void InterpretedEvaluation(benchmark::State& state)
{
    VFXExpressionContainer container = GetGraph().container;
    container.Refresh();
    VFXValueContainer values(kMemVFX);
    values.GetWords().assign(GetGraph().initial.data(), GetGraph().initial.data() + GetGraph().initial.size());
    VFXEvaluationContext context;
    VFXCameraInfo camera;
    // Counting starts after the copies are made and stops before the counters are filled in, so
    // the blocks those steps take are not reported.
    allocationcounter::s_Allocations.store(0);
    allocationcounter::s_Counting.store(true);
    for (auto _ : state)
    {
        Opaque(&container)->Evaluate(values, context, camera, nullptr);
        Keep(values.GetWords()[values.GetWords().size() - 1]);
    }
    allocationcounter::s_Counting.store(false);
    const uint64_t blocks = allocationcounter::s_Allocations.load();
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
    state.counters["records"] = double(kRecords);
    state.counters["heap_blocks"] = double(blocks);
    state.counters["checksum"] = double(Checksum(values.GetWords().data(), values.GetWords().size()) & 0xFFFFFFu);
}

Vector3f Load3(const uint32_t* w)
{
    Vector3f v;
    std::memcpy(&v, w, sizeof(v));
    return v;
}
void Store3(uint32_t* w, const Vector3f& v)
{
    std::memcpy(w, &v, sizeof(v));
}
// Both comparisons are false for NaN and for -0.0, so these come back unchanged; the checksum
// covers bits, where -0.0 and 0.0 differ.
float Saturate(float a)
{
    const float low = a < 0.0f ? 0.0f : a;
    return 1.0f < low ? 1.0f : low;
}

void PlainLoop(benchmark::State& state)
{
    std::vector<uint32_t> words = GetGraph().initial;
    int64_t computed = 0;
    for (auto _ : state)
    {
        uint32_t* w = Opaque(words.data());
        Matrix4x4f m;
        std::memcpy(m.GetPtr(), w + 3, sizeof(float) * 16);
        const Vector3f b = Load3(w);
        int32_t previous = 19, out = 22;
        computed = 0;
        // The step runs left to right: previous takes the words just written before out moves on,
        // so after record 0 they are 22 and 25. Words 0 to 21 are never written, which lets the
        // next iteration start from the same inputs.
        for (int32_t i = 0; i < kRecords; ++i, previous = out, out += 3, ++computed)
        {
            const Vector3f a = Load3(w + previous);
            switch (i % 4)
            {
            case 0:
                Store3(w + out, Vector3f(a.x * b.x, a.y * b.y, a.z * b.z));
                break;
            case 1:
                Store3(w + out, Vector3f(a.x + b.x, a.y + b.y, a.z + b.z));
                break;
            case 2:
                Store3(w + out, Vector3f(Saturate(a.x), Saturate(a.y), Saturate(a.z)));
                break;
            default:
                Store3(w + out, m.MultiplyPoint3(a));
                break;
            }
        }
        Keep(w[words.size() - 1]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
    state.counters["records"] = double(computed);
    state.counters["checksum"] = double(Checksum(words.data(), words.size()) & 0xFFFFFFu);
}
} // namespace

BENCHMARK(PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(InterpretedEvaluation)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainLoop", "InterpretedEvaluation"}}, .same = {"records", "checksum"},
                     .zero = {"heap_blocks"});
