// The ribbon builder on 1,000 ten-point camera-facing lines with rounded corners and caps, one thread:
// polynomial sine, cosine and arc tangent with refined square-root estimates, against the same algorithm
// on the standard library's std::sin, std::cos, std::atan2 and std::sqrt. Items are lines; the written
// vertices are summed into a checksum both sides keep, so neither build is folded away.

#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineParameters.h"
#include "bench/BenchmarkMain.h"

#include <vector>

namespace
{
constexpr int kLines = 1000;
constexpr int kPoints = 10;

struct LineSet
{
    LineParameters* parameters = LineParameters::Create(kMemDefault);
    std::vector<Vector3f> points;
    std::vector<LineVertex> vertices;
    Matrix4x4f view;

    LineSet()
    {
        parameters->numCornerVertices = 4;
        parameters->numCapVertices = 2;
        parameters->widthMultiplier = 0.2f;
        points.resize(size_t(kLines * kPoints));
        for (int line = 0; line < kLines; ++line)
            for (int i = 0; i < kPoints; ++i)
                points[size_t(line * kPoints + i)] =
                    Vector3f(float(i) * 0.5f, float((i * 7 + line) % 5) * 0.3f, float(line % 11) * 0.1f);
        vertices.resize(LineBuilder::CountVertices(kPoints, 4, 2, false));
        view.SetTranslate(Vector3f(0, 0, -10));
    }
    ~LineSet() { parameters->Release(); }
};

template <bool kStandard> void BM_BuildLines(benchmark::State& state)
{
    LineSet set;
    void (*build)(uint8_t*&, const LineParameters&, const Matrix4x4f&, const Matrix4x4f&, const Vector3f*,
                  const float*, int32_t, bool, float) =
        Opaque(kStandard ? &LineBuilder::BuildLineWithStandardMath : &LineBuilder::BuildLine);
    float checksum = 0.0f;
    for (auto _ : state)
    {
        for (int line = 0; line < kLines; ++line)
        {
            uint8_t* cursor = reinterpret_cast<uint8_t*>(set.vertices.data());
            build(cursor, *set.parameters, set.view, Matrix4x4f::identity, &set.points[size_t(line * kPoints)],
                  nullptr, kPoints, false, 0.0f);
            checksum += set.vertices[size_t(line) % set.vertices.size()].position.y;
        }
        Keep(checksum);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_BuildLines<true>)->Name("LineBuilder/standard_math");
BENCHMARK(BM_BuildLines<false>)->Name("LineBuilder/polynomial");
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"LineBuilder/standard_math", "LineBuilder/polynomial"}}, .same = {"items"});
