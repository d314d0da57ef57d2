// CPU skinning of 10,000 vertices with position, normal and tangent (40 bytes) and four bone influences
// each, over 32 bones: the deformation's vector routine against its scalar routine on the same job record,
// in one run. Items are vertices.

#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "bench/BenchmarkMain.h"

#include <random>
#include <vector>

namespace
{
// Each benchmark builds its own SkinningData before its timed loop. The fixed seed gives both the
// same streams, weights and pose, so the two routines skin identical input through a job that
// points into the vectors.
constexpr int kVertices = 10000;
constexpr int kBones = 32;

struct SkinningData
{
    std::vector<float> source;
    std::vector<float> destination;
    std::vector<BoneWeights4> weights;
    SkinMeshJob* job = nullptr;

    // destination takes its size from source, so source must stay declared before it. Ten floats a
    // vertex make the 40-byte stride: 10,000 vertices are 100,000 floats.
    SkinningData() : source(size_t(kVertices) * 10), destination(source.size()), weights(kVertices)
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        for (float& f : source)
            f = value(random);
        // The four weights sum to 1. Bones are drawn independently from 0 to 31, so a vertex may
        // name one bone twice.
        for (BoneWeights4& w : weights)
            w = BoneWeights4{{0.4f, 0.3f, 0.2f, 0.1f}, {bone(random), bone(random), bone(random), bone(random)}};
        job = SkinMeshJob::Create(kBones, 0);
        for (int i = 0; i < kBones; ++i)
        {
            Matrix4x4f& m = job->cachedPose[i];
            for (float& f : m.m_Data)
                f = value(random);
            // Overwrites part of the random fill with 0, 0, 0, 1, which keeps each pose matrix
            // affine.
            m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0;
            m.Get(3, 3) = 1;
        }
        // The job keeps raw pointers, so the vectors must not be resized while it is in use.
        job->source = reinterpret_cast<const uint8_t*>(source.data());
        job->destination = reinterpret_cast<uint8_t*>(destination.data());
        job->stride = 40;
        job->vertexCount = kVertices;
        job->hasNormals = 1;
        job->hasTangents = 1;
        job->bonesPerVertex = 4;
        job->boneCount = kBones;
        job->boneWeights = weights.data();
    }
    // The destructor body runs before the members go, so the job is released while its arrays
    // still exist.
    ~SkinningData() { SkinMeshJob::Release(job); }
};

void SkinScalar(benchmark::State& state)
{
    SkinningData data;
    for (auto _ : state)
    {
        meshskinning::SkinVerticesScalar(*Opaque(data.job), data.job->source, data.job->destination);
        Keep(data.destination.back());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}

void SkinVector(benchmark::State& state)
{
    SkinningData data;
    for (auto _ : state)
    {
        if (!meshskinning::SkinVerticesVector(*Opaque(data.job), data.job->source, data.job->destination))
            state.SkipWithError("the vector routine refused the stream");
        Keep(data.destination.back());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
} // namespace

BENCHMARK(SkinScalar);
BENCHMARK(SkinVector);

ZORVA_BENCHMARK_MAIN(.pairs = {{"SkinScalar", "SkinVector"}}, .same = {"items"})
