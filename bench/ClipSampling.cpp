// Playing one clip forward: 130 curves (30 positions and 10 quaternion rotations, a key each second) sampled
// at 1/60 s steps over 10 s, 601 samples a pass. The clip's streamed block (forward-scanning key cache, four
// curves at a time) and its dense block (30 frames a second) against the authored curves evaluated one by
// one with a cache each, at the same times, in one run. Every side prints the same counts of curves and
// samples and a checksum of all sampled values; streamed and authored agree, dense differs by its
// resampling. The counts must agree. The clip's sides take the job workers as their argument (one playback
// samples on the calling thread, as a clip playable does in its Animator's job) and count process CPU time
// beside real time.

#include "bench/JobBench.h"

#include "Modules/Animation/kestrane/ValueArrayBlend.h"
#include "Modules/Animation/kestrane/clip/Clip.h"
#include "Modules/Animation/kestrane/clip/ClipBuilder.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Runtime/Math/AnimationCurve.h"

#include <random>
#include <vector>

namespace
{
using namespace kestrane;

constexpr int kPositions = 30;
constexpr int kRotations = 10;
constexpr uint32_t kCurves = kPositions * 3 + kRotations * 4;
constexpr int kSeconds = 10;
constexpr int kSamples = kSeconds * 60 + 1;

struct ClipWorld
{
    memory::HeapAllocator heap{kMemAnimation};
    std::vector<AnimationCurveTpl<Vector3f>> positions{kPositions};
    std::vector<AnimationCurveTpl<Quaternionf>> rotations{kRotations};
    Clip* streamed;
    Clip* dense;
    std::vector<float> authored = std::vector<float>(kCurves);

    ClipWorld()
    {
        std::mt19937 random(220);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (AnimationCurveTpl<Vector3f>& curve : positions)
            for (int s = 0; s <= kSeconds; ++s)
            {
                KeyframeVec3 key((float)s, Vector3f(value(random), value(random), value(random)));
                key.inSlope = key.outSlope = Vector3f(value(random), value(random), value(random));
                curve.AddKey(key);
            }
        for (AnimationCurveTpl<Quaternionf>& curve : rotations)
            for (int s = 0; s <= kSeconds; ++s)
            {
                KeyframeQuat key((float)s, Quaternionf(value(random), value(random), value(random), value(random)));
                key.inSlope = key.outSlope = Quaternionf(value(random), value(random), value(random), value(random));
                curve.AddKey(key);
            }

        streamed = CreateClip(heap);
        StreamedClipBuilder* builder = StreamedClipBuilder::Create(kCurves, kCurves * (kSeconds + 2));
        for (int i = 0; i < kPositions; ++i)
            builder->AddVector3Curve(3 * i, positions[i]);
        for (int i = 0; i < kRotations; ++i)
            builder->AddQuaternionCurve(kPositions * 3 + 4 * i, rotations[i]);
        builder->Build(streamed->m_StreamedClip, heap);
        StreamedClipBuilder::Destroy(builder);

        dense = CreateClip(heap);
        DenseClipBuilder denseBuilder;
        denseBuilder.Init(dense->m_DenseClip, kCurves, heap, 0.0f, (float)kSeconds, 30.0f);
        for (int i = 0; i < kPositions; ++i)
            denseBuilder.AddVector3Curve(3 * i, positions[i]);
        for (int i = 0; i < kRotations; ++i)
            denseBuilder.AddQuaternionCurve(kPositions * 3 + 4 * i, rotations[i]);
    }

    // One forward pass with the authored curves, a cache each.
    double AuthoredPass(std::vector<AnimationCurveTpl<Vector3f>::Cache>& positionCaches,
                        std::vector<AnimationCurveTpl<Quaternionf>::Cache>& rotationCaches)
    {
        double sum = 0.0;
        for (int s = 0; s < kSamples; ++s)
        {
            const float t = s / 60.0f;
            float* out = authored.data();
            for (int i = 0; i < kPositions; ++i, out += 3)
            {
                const Vector3f v = positions[i].Evaluate(t, &positionCaches[i]);
                out[0] = v.x;
                out[1] = v.y;
                out[2] = v.z;
            }
            for (int i = 0; i < kRotations; ++i, out += 4)
            {
                const Quaternionf q = rotations[i].Evaluate(t, &rotationCaches[i]);
                out[0] = q.x;
                out[1] = q.y;
                out[2] = q.z;
                out[3] = q.w;
            }
            benchmark::ClobberMemory();
            sum += authored[s % kCurves];
        }
        return sum;
    }
};

ClipWorld& Shared()
{
    static ClipWorld world;
    return world;
}

void Report(benchmark::State& state, double checksum)
{
    state.SetItemsProcessed(state.iterations() * kSamples * kCurves);
    jobbench::ShowCounts(state, {{"curves", kCurves}, {"samples", kSamples}});
    state.counters["checksum"] = checksum;
}

void AuthoredCurves(benchmark::State& state)
{
    ClipWorld& world = Shared();
    double checksum = 0.0;
    for (auto _ : state)
    {
        std::vector<AnimationCurveTpl<Vector3f>::Cache> positionCaches(kPositions);
        std::vector<AnimationCurveTpl<Quaternionf>::Cache> rotationCaches(kRotations);
        checksum = world.AuthoredPass(positionCaches, rotationCaches);
        Keep(checksum);
    }
    Report(state, checksum);
}

template <class Path> void SampleClip(benchmark::State& state, const Clip& clip)
{
    jobbench::UseWorkers(state);
    state.counters["workers"] = double(GetJobQueueThreadCount());
    ClipWorld& world = Shared();
    ClipOutputBuffer* buffer = CreateClipOutputBuffer(clip, world.heap);
    double checksum = 0.0;
    for (auto _ : state)
    {
        // A fresh cache each pass: the scan starts from the beginning of the stream, as a new playback does.
        ClipCache* cache = CreateClipCache(clip, world.heap);
        double sum = 0.0;
        for (int s = 0; s < kSamples; ++s)
        {
            EvaluateClip<Path>(clip, *cache, s / 60.0f, *buffer);
            benchmark::ClobberMemory();
            sum += buffer->values[s % kCurves];
        }
        DestroyClipCache(cache, world.heap);
        checksum = sum;
        Keep(checksum);
    }
    DestroyClipOutputBuffer(buffer, world.heap);
    Report(state, checksum);
}

void StreamedClipSse(benchmark::State& state)
{
    SampleClip<SimdBlend>(state, *Shared().streamed);
}

void StreamedClipScalar(benchmark::State& state)
{
    SampleClip<ScalarBlend>(state, *Shared().streamed);
}

void DenseClipSamples(benchmark::State& state)
{
    SampleClip<SimdBlend>(state, *Shared().dense);
}
} // namespace

BENCHMARK(AuthoredCurves)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamedClipScalar)
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamedClipSse)
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DenseClipSamples)
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"AuthoredCurves", "StreamedClipSse"},
                                   {"AuthoredCurves", "DenseClipSamples"},
                                   {"StreamedClipScalar", "StreamedClipSse"}},
                         .same = {"curves", "samples"});
