// SSE against scalar forms of the vertex routines, each pair in one run: skinning with four bones and
// tangents, and the strided transform of position and normal with two carried words.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/VertexRoutines.h"

#include "bench/BenchmarkMain.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kVertexCount = 4096;
constexpr int kBoneCount = 32;

// Input for the skinning runs. A vertex is ten floats: three of position, three of normal and four
// of tangent. Each benchmark builds its own fixture from the same formulas, so the scalar and the
// SSE form work on equal data.
struct SkinningFixture
{
    std::vector<Matrix4x4f> bones;
    std::vector<float> source;
    std::vector<float> destination;
    std::vector<SkinInfluence4> influences;

    SkinningFixture()
        : bones(kBoneCount), source(kVertexCount * 10), destination(kVertexCount * 10), influences(kVertexCount)
    {
        for (int i = 0; i < kBoneCount; ++i)
        {
            // Sine and cosine of one angle make a unit quaternion about the y axis that turns by
            // twice that angle, so the bones differ in rotation as well as in position and scale.
            const float angle = 0.1f * i;
            bones[i].SetTRS(Vector3f(float(i), 1, -float(i)), Quaternionf(0, std::sin(angle), 0, std::cos(angle)),
                            Vector3f(1, 1 + 0.01f * i, 1));
        }
        for (int v = 0; v < kVertexCount; ++v)
        {
            for (int k = 0; k < 10; ++k)
                source[v * 10 + k] = 0.001f * v + 0.1f * k;
            // The weights sum to 1. The offsets 0, 3, 7 and 11 are smaller than the bone count, so
            // a vertex has four different bones even where the index wraps: vertex 30 takes bones
            // 30, 1, 5 and 9.
            influences[v] = {{0.4f, 0.3f, 0.2f, 0.1f},
                             {v % kBoneCount, (v + 3) % kBoneCount, (v + 7) % kBoneCount, (v + 11) % kBoneCount}};
        }
    }
};

template <bool kSimd> void BM_Skin4BonesTangents(benchmark::State& state)
{
    SkinningFixture f;
    for (auto _ : state)
    {
        SkinVertices<4, VertexChannels::kXYZNT, kSimd>(f.bones.data(), f.source.data(),
                                                       f.source.data() + f.source.size(), f.influences.data(),
                                                       f.destination.data());
        benchmark::DoNotOptimize(f.destination.data());
        // Together with the line above, this makes the compiler treat the written vertices as
        // read, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_Skin4BonesTangents<false>)->Name("SkinVertices4Bones_Tangents/scalar");
BENCHMARK(BM_Skin4BonesTangents<true>)->Name("SkinVertices4Bones_Tangents/simd");

template <bool kSimd> void BM_TransformStridedXYZN2(benchmark::State& state)
{
    // 12 bytes of position, 12 of normal and 8 carried make 32.
    constexpr int kStride = 32; // position, normal, two carried words
    std::vector<uint8_t> source(kVertexCount * kStride), destination(kVertexCount * kStride);
    // Fills the byte buffer float by float through memcpy. The values run from 0 to 9.96 and start
    // again at float 997.
    for (size_t i = 0; i < source.size() / 4; ++i)
    {
        const float v = 0.01f * float(i % 997);
        std::memcpy(&source[i * 4], &v, 4);
    }
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.2f, 0.3f, 0.1f, 0.927f), Vector3f(2, 2, 2));
    for (auto _ : state)
    {
        // The carried words are passed as a pointer of their own, 24 bytes into the first vertex,
        // just past position and normal.
        TransformVerticesStrided<VertexChannels::kXYZN, 2, kSimd>(source.data(), source.data() + source.size(),
                                                                  source.data() + 24, m, destination.data(), kStride);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_TransformStridedXYZN2<false>)->Name("TransformVertices_Strided_XYZN_2/scalar");
BENCHMARK(BM_TransformStridedXYZN2<true>)->Name("TransformVertices_Strided_XYZN_2/simd");
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"SkinVertices4Bones_Tangents/scalar", "SkinVertices4Bones_Tangents/simd"},
                               {"TransformVertices_Strided_XYZN_2/scalar", "TransformVertices_Strided_XYZN_2/simd"}},
                     .same = {"items"})
