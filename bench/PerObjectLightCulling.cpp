// Per-object light lists of 5,000 render nodes against 64 point and spot lights (half of each off screen) and a
// shadowed directional light: CullPerObjectLights in jobs and its combine step, against one plain loop on the
// main thread doing the same shape tests, keys, sorts and offset words into flat arrays.

#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
const int kNodeCount = 5000;
// Four local groups of this size, spot and point both on and off screen, make 64 lights; with the
// directional light the set holds 65 records.
const int kLightsPerKind = 16;

struct Scene
{
    Scene()
    {
        BringUpObjectModel();
        if (!JobQueueExists())
            CreateJobSystem();
        // A 100 x 50 grid of nodes of size 0.8 in the x-z plane.
        for (int i = 0; i < kNodeCount; ++i)
        {
            RenderNode node;
            // The node is zeroed as raw bytes so that the fields not filled in below hold zero
            // rather than stack leftovers.
            std::memset(static_cast<void*>(&node), 0, sizeof(node));
            const Vector3f centre(float(i % 100), 0.0f, float(i / 100));
            node.transformInfo.worldMatrix.SetTranslate(centre);
            node.transformInfo.worldAABB = AABB(centre, Vector3f(0.4f, 0.4f, 0.4f));
            node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.4f, 0.4f, 0.4f));
            node.transformInfo.transformType = 1;
            node.rendererData.lightmapIndex = 0xFFFF;
            // Layers 0 to 2 become the single bits 1, 2 and 4 that the plain loop tests against a
            // light's culling mask.
            node.layer = i % 3;
            nodes.push_back(node);
        }
        // The directional light has to go in first: the plain loop takes the first
        // directionalCount records as lights that need no shape test.
        AddLight(kLightDirectional, Vector3f(0, 10, 0), true, 10.0f);
        lights.directionalCount = 1;
        // Group by group: spot, point on screen, then off screen.
        for (bool onScreen : {true, false})
            for (int32_t type : {kLightSpot, kLightPoint})
            {
                for (int i = 0; i < kLightsPerKind; ++i)
                {
                    // The off-screen lights stand over the same grid as the others, shifted by 11
                    // in x, so they still reach nodes and produce entries; only the record's flag
                    // and its place in the set mark them as off screen. For i = 3, x is 111 % 100
                    // = 11 on screen and 122 % 100 = 22 off screen.
                    const float x = float((i * 37 + (onScreen ? 0 : 11)) % 100);
                    const float z = float((i * 13 + (type == kLightSpot ? 0 : 7)) % 50);
                    AddLight(type, Vector3f(x, type == kLightSpot ? -2.0f : 0.0f, z), onScreen, 6.0f);
                }
                (onScreen ? lights.visibleCounts : lights.fadingCounts)[type == kLightSpot ? 0 : 1] = kLightsPerKind;
            }
    }

    void AddLight(int32_t type, const Vector3f& position, bool onScreen, float range)
    {
        SharedLightData* data = ZORVA_NEW(SharedLightData, kMemCamera)(kMemCamera);
        data->type = type;
        data->range = range;
        data->spotAngle = 70.0f;
        data->shadows.m_Type = type == kLightDirectional ? 1 : 0;
        // Spot lights look up (+y) from below the grid.
        Matrix4x4f rotation;
        rotation.SetIdentity();
        if (type == kLightSpot)
        {
            rotation.Get(1, 1) = 0.0f;
            rotation.Get(2, 1) = -1.0f;
            rotation.Get(1, 2) = 1.0f;
            rotation.Get(2, 2) = 0.0f;
        }
        // Translation comes first and the rotation is multiplied on its right, so the light turns
        // about its own position. The inverse is taken only once both are in.
        data->localToWorld.SetTranslate(position);
        data->localToWorld *= rotation;
        data->localToWorld.InvertAffine(data->worldToLocal);
        data->Precalc(false);
        VisibleLight record = MakeVisibleLight(*data, false);
        data->Release();
        record.onScreen = onScreen;
        // The size is read before the push, so it is this record's own index. Record 8 gets
        // luminance 2 and render mode 0, record 9 luminance 3 and render mode 1, which varies the
        // sort keys.
        record.luminance = 1.0f + float(lights.lights.size() % 7);
        record.renderMode = int32_t(lights.lights.size() % 3 == 0);
        record.sphereCentre = position;
        record.sphereRadius = range;
        record.bounds = AABB(position, Vector3f(range, range, range));
        lights.lights.push_back(record);
    }

    std::vector<RenderNode> nodes;
    VisibleLightSet lights;
};

// Built once, on the first call, which both benchmarks make before their timed loop, so setup is
// not measured and both read the same nodes and lights.
Scene& Shared()
{
    static Scene scene;
    return scene;
}

void BM_PerObjectLightCullingJobs(benchmark::State& state)
{
    Scene& scene = Shared();
    size_t entries = 0;
    for (auto _ : state)
    {
        PerObjectCullingData data;
        CullPerObjectLights(1, scene.nodes.data(), int32_t(scene.nodes.size()), scene.lights, data);
        // The entries and offsets are written by jobs, so the fence must complete before they are
        // read and before data goes out of scope at the end of the iteration.
        CompleteFence(data.lightFence);
        entries = data.lightEntries.size();
        Keep(data.lightOffsets[size_t(kNodeCount) - 1]);
    }
    state.counters["entries"] = double(entries);
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
// Process CPU time counts the workers' share as well, which the main thread's own time would miss.
BENCHMARK(BM_PerObjectLightCullingJobs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PerObjectLightCullingPlainLoop(benchmark::State& state)
{
    Scene& scene = Shared();
    const VisibleLightSet& set = scene.lights;
    const int32_t localBegin = set.directionalCount;
    // With this scene the directional light is record 0, on-screen lights are 1 to 32 and
    // off-screen lights 33 to 64.
    const int32_t offScreenBegin = localBegin + set.visibleCounts[0] + set.visibleCounts[1];
    const int32_t end = int32_t(set.lights.size());
    std::vector<PerObjectLightEntry> entries;
    std::vector<uint32_t> offsets(size_t(kNodeCount) + 1);
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so later iterations refill the same storage without growing
        // it.
        entries.clear();
        for (int n = 0; n < kNodeCount; ++n)
        {
            const RenderNode& node = scene.nodes[size_t(n)];
            const uint32_t layerBit = 1u << node.layer;
            const size_t start = entries.size();
            size_t onScreenEnd = SIZE_MAX;
            for (int32_t i = 0; i < end; ++i)
            {
                // This must stay ahead of the mask and shape tests: their continue would otherwise
                // skip the mark whenever the first off-screen light misses the node.
                if (i == offScreenBegin)
                    onScreenEnd = entries.size();
                const VisibleLight& light = set.lights[size_t(i)];
                if ((light.cullingMask & layerBit) == 0)
                    continue;
                if (i >= localBegin && !(light.lightType == kLightSpot ? SpotLightReachesNode(light, node)
                                                                       : SphereLightReachesNode(light, node)))
                    continue;
                const Vector3f toLight =
                    light.light->localToWorld.GetPosition() - node.transformInfo.worldAABB.m_Center;
                entries.push_back(
                    {i, ComputePerObjectLightKey(light.luminance, light.lightType, light.light->shadows.m_Type,
                                                 Dot(toLight, toLight), light.light->range, light.renderMode)});
            }
            // Reached when the set has no off-screen lights, as the loop then ends before the
            // index that sets the mark.
            if (onScreenEnd == SIZE_MAX)
                onScreenEnd = entries.size();
            // Only this node's range is sorted, highest key first. Sorting mixes on-screen and
            // off-screen entries, which is why their boundary was noted as a count beforehand.
            std::sort(entries.begin() + ptrdiff_t(start), entries.end(),
                      [](const PerObjectLightEntry& a, const PerObjectLightEntry& b) { return a.sortKey > b.sortKey; });
            // One word holds the node's first entry and a flag for having any off-screen light.
            // With start 120, the mark at 123 and 125 entries now, the word is 120 with the flag
            // set; had no off-screen light passed, both counts would be 123 and the flag clear.
            offsets[size_t(n)] = uint32_t(start) | (entries.size() != onScreenEnd ? kPerObjectLightOffScreenBit : 0u);
        }
        // The extra last word closes the final node's range, so each node's length is the next
        // start minus its own, once the flag is masked off.
        offsets[size_t(kNodeCount)] = uint32_t(entries.size());
        benchmark::ClobberMemory();
        Keep(offsets[size_t(kNodeCount) - 1]);
    }
    state.counters["entries"] = double(entries.size());
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_PerObjectLightCullingPlainLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

// Equal entry counts show that both sides kept as many lights; keys and order are not compared.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PerObjectLightCullingPlainLoop", "BM_PerObjectLightCullingJobs"}},
                     .same = {"entries", "items"});
