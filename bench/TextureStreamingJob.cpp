// The texture streaming job over 10,000 renderers and 2,000 textures seen from two cameras (all renderers in
// one slice, an ample budget), against a plain loop that computes the same levels with std::log2 in double
// precision, keeps the nearest distance and sharpest level per texture and sorts the textures by the same
// key. Both in one run.

#include "Runtime/Graphics/TextureStreamingManager.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// Builds a synthetic scene and measures two ways of working out texture levels for it. The scene's
// constructor fills the records and points the context at its own data and results, so running the
// job needs the context alone. Each benchmark builds its own scene before its timed loop, and the
// fixed random seed gives both the same input. The plain loop reads the scene's cameras and
// records but writes only to its own vectors.
constexpr int32_t kTextures = 2000;
constexpr int32_t kRenderers = 10000;
constexpr int32_t kPairsPerRenderer = 2;
constexpr int32_t kHighest = 4;

struct StreamingBenchScene
{
    StreamingBenchScene() : data(kMemTextureStreaming), results(kMemTextureStreaming)
    {
        for (int32_t t = 0; t < kTextures; ++t)
        {
            const int32_t index = data.AddTextureRecord();
            TextureStreamingData::TextureRecord& record = data.textures[size_t(index)];
            const int32_t size = 64 << (t % 4);
            int32_t sum = 0;
            // Runs from the smallest tracked level up, so levelSizes[level] holds the bytes of
            // that level plus all smaller tracked ones. For a 64-texel side, level 0 adds 64 * 64
            // * 4 = 16384 to the sum stored for level 1.
            for (int level = TextureStreamingData::kTrackedLevels - 1; level >= 0; --level)
            {
                const int32_t side = std::max(size >> level, 1);
                sum += side * side * 4;
                record.levelSizes[level] = sum;
            }
            record.texelCount = float(size) * float(size);
            record.priority = int8_t(t % 3);
            record.requestedLevel = record.residentLevel = kHighest;
        }
        uint32_t seed = 12345;
        auto next = [&seed]
        {
            // The low 8 bits are dropped because the low bits of a generator modulo 2^32 repeat
            // after short periods.
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int32_t r = 0; r < kRenderers; ++r)
        {
            TextureStreamingData::RendererRecord renderer;
            renderer.center = Vector3f(float(next() % 400) - 200.0f, float(next() % 40), float(next() % 400) - 200.0f);
            renderer.extents = Vector3f(1.0f, 1.0f, 1.0f);
            renderer.firstPair = data.AllocatePairs(kPairsPerRenderer);
            renderer.countAndFlags = TextureStreamingData::RendererRecord::kVisible | uint32_t(kPairsPerRenderer);
            for (int32_t p = 0; p < kPairsPerRenderer; ++p)
                data.pairs[size_t(renderer.firstPair + p)] =
                    TextureStreamingData::TexturePair{int32_t(next() % kTextures), 0.5f + float(next() % 4)};
            data.renderers.push_back(renderer);
        }
        data.RecomputeValid();
        results.renderersPerSlice = kRenderers;
        results.defaultLevel = kHighest;
        results.Resize(kTextures, kRenderers);
        results.changeCapacity = 16;
        results.changes.resize_initialized(16, -1);
        for (float x : {0.0f, 50.0f})
        {
            StreamingCameraRecord camera;
            camera.position = Vector3f(x, 2.0f, 0.0f);
            camera.pixelHeight = 1080;
            context.cameras.push_back(camera);
        }
        // The context points into this same object, so a scene must stay where it was built.
        context.data = &data;
        context.results = &results;
        // All levels of all 2,000 textures come to less than 1 GB, far below 2^40 bytes.
        context.budget = uint64_t(1) << 40;
        context.highestLevel = kHighest;
    }

    TextureStreamingData data;
    TextureStreamingResults results;
    TextureStreamingJobContext context;
};

void StreamingJob(benchmark::State& state)
{
    StreamingBenchScene scene;
    for (auto _ : state)
    {
        RunTextureStreamingJob(scene.context);
        Keep(scene.results.textures[0].budgetedLevel);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

void PlainLevelLoop(benchmark::State& state)
{
    StreamingBenchScene scene;
    const TextureStreamingData& data = scene.data;
    std::vector<float> distance(kTextures);
    std::vector<int32_t> level(kTextures), order(kTextures);
    std::vector<uint32_t> key(kTextures);
    for (auto _ : state)
    {
        std::fill(distance.begin(), distance.end(), FLT_MAX);
        std::fill(level.begin(), level.end(), kHighest);
        for (const StreamingCameraRecord& camera : Opaque(&scene.context)->cameras)
        {
            // Pixels covered by one unit at distance 1; dividing by 360 turns degrees into half
            // the angle in radians. With 60 degrees and 1080 pixels it is 540 / tan(30°), about
            // 935, and factor is 874800.
            const double half = camera.pixelHeight * 0.5 / std::tan(double(camera.fieldOfView) * M_PI / 360.0);
            const double factor = half * half;
            for (const TextureStreamingData::RendererRecord& renderer : data.renderers)
            {
                double d2 = 0.0;
                for (int axis = 0; axis < 3; ++axis)
                {
                    // Distance from the camera to the box along one axis, negative inside it.
                    // Camera x 50, center 40 and extent 1 give 9, which adds 81 to d2.
                    const double outside =
                        std::fabs(double(camera.position[axis]) - renderer.center[axis]) - renderer.extents[axis];
                    if (outside > 0.0)
                        d2 += outside * outside;
                }
                for (uint32_t p = 0; p < renderer.PairCount(); ++p)
                {
                    const TextureStreamingData::TexturePair& pair = data.pairs[size_t(renderer.firstPair) + p];
                    const double texels = data.textures[size_t(pair.textureIndex)].texelCount;
                    // Half the log2 of a squared ratio, so doubling the distance adds one level.
                    // With factor 874800, d2 100, 512 * 512 texels and density 0.5 the ratio is
                    // about 59.9, giving 2.95 and level 2. The test for a tiny d2 keeps log2 away
                    // from zero, whose infinite result could not be cast to an integer.
                    int32_t wanted =
                        d2 < 1e-6 ? 0 : int32_t(std::floor(0.5 * std::log2(d2 * texels / (factor * pair.density))));
                    wanted = std::max(std::min(wanted, kHighest), 0);
                    level[size_t(pair.textureIndex)] = std::min(level[size_t(pair.textureIndex)], wanted);
                    distance[size_t(pair.textureIndex)] = std::min(distance[size_t(pair.textureIndex)], float(d2));
                }
            }
        }
        for (int32_t t = 0; t < kTextures; ++t)
        {
            // Higher priority gives a smaller key and sorts first; the squared distance fills the
            // low 24 bits. Priority 2 and distance 81.5 give (125 << 24) | 81. The cap is 2^24 -
            // 1, which also brings the FLT_MAX of an unused texture into range.
            key[size_t(t)] = (uint32_t(127 - data.textures[size_t(t)].priority) << 24) |
                             uint32_t(std::min(distance[size_t(t)], 16777215.0f));
            order[size_t(t)] = t;
        }
        // Equal keys fall back to the texture index, so the order is fully determined.
        std::sort(order.begin(), order.end(),
                  [&](int32_t a, int32_t b)
                  { return key[size_t(a)] != key[size_t(b)] ? key[size_t(a)] < key[size_t(b)] : a < b; });
        Keep(level[size_t(order[0])]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

BENCHMARK(PlainLevelLoop);
BENCHMARK(StreamingJob);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainLevelLoop", "StreamingJob"}}, .same = {"items"})
