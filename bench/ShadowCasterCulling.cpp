// One directional light's shadow-caster culling over 10,000 mesh renderers, half of them up the light from an
// orthographic camera's view and half far beside it: the culling jobs (per scene range, slices of at least
// 4096 nodes, a combine per range and the union of the caster bounds). Against it, the same caster planes,
// plane tests, caster filter and bounds union over the same ranges in one plain loop on the main thread.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/SceneNodeCulling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/TestScreenManager.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <cmath>
#include <vector>

namespace
{
// Even indices are placed where they can cast into the view and odd ones far aside, 5,000 of each.
const int kRendererCount = 10000;

// The renderers, camera and light, culled once by the camera. Both benchmarks start from the
// parameters and scene ranges that this one cull leaves in results.
struct Scene
{
    Scene()
    {
        BringUpObjectModel();
        // Another user of the process may already have created the job system, so it is made only
        // when there is none.
        if (!JobQueueExists())
            CreateJobSystem();
        screen.width = 1080;
        screen.height = 1920;
        SetScreenManager(&screen);
        mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[3] = {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {0, 0.2f, 0}};
        mesh->SetVertices(positions, 3);
        for (int i = 0; i < kRendererCount; ++i)
        {
            GameObject& go =
                CreateGameObject("Renderer", "Transform", "MeshRenderer", static_cast<const char*>(nullptr));
            // Two neighbours share a row and a column; rows run from -4.0 to 3.9 and columns from
            // -2.7 to 2.61. Renderer 164 has row -3.8 and column -2.61, so it stands at (-7.61,
            // -3.8, -5); five units along x and z, the light's way, lead to (-2.61, -3.8, 0), in
            // front of the camera. From 9600 on the columns start again, so the last renderers
            // repeat earlier rows and columns.
            const float row = float((i / 2) % 80) * 0.1f - 4.0f, column = float((i / 160) % 60) * 0.09f - 2.7f;
            // Even renderers between the light and the view, odd ones far to its side.
            go.GetTransformPtr()->SetPosition(
                Vector3f(i % 2 == 0 ? column - 5.0f : 200.0f + column, row, i % 2 == 0 ? -5.0f : float(i % 13)));
            go.QueryComponent<MeshRenderer>()->SetMeshID(mesh->GetInstanceID());
        }
        GameObject& eye = CreateGameObject("Camera", "Transform", static_cast<const char*>(nullptr));
        eye.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        camera = static_cast<Camera*>(AddComponent(eye, TypeOf<Camera>(), nullptr, nullptr));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5);

        // The sun travels along (1, 0, 1).
        GameObject& sun = CreateGameObject("Sun", "Transform", static_cast<const char*>(nullptr));
        // A quaternion holds the sine and cosine of half the angle. For 45 degrees about y that is
        // about (0, 0.383, 0, 0.924), which turns +z to (0.707, 0, 0.707).
        const float half = 0.5f * 45.0f * 3.14159265f / 180.0f;
        sun.GetTransformPtr()->SetRotation(Quaternionf(0, std::sin(half), 0, std::cos(half)));
        light = static_cast<Light*>(AddComponent(sun, TypeOf<Light>(), nullptr, nullptr));
        light->GetSharedLightData()->type = kLightDirectional;
        light->GetSharedLightData()->shadows.m_Type = 1;
        light->CheckConsistency();
        // Comes after the last change to the renderers and before Cull, which works on the scene
        // that this brings up to date.
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
        camera->Cull(results);
        // The one shadowed light of the culling below.
        results.visibleLights.Clear();
        // Takes the light's data as it is now, after the type and shadow settings above. The list
        // is filled by hand, so directionalCount must be kept in step with its one entry.
        VisibleLight visible = MakeVisibleLight(*light->GetSharedLightData(), false);
        visible.lightType = kLightDirectional;
        visible.shadowsPossible = true;
        results.visibleLights.lights.push_back(visible);
        results.visibleLights.directionalCount = 1;
    }

    // Drops the records of the last culling and sets up new cull data from the camera's unchanged
    // parameters. The jobs benchmark calls it in every iteration, inside the timing; the plain
    // loop calls it once, before its timing.
    void ResetShadowCulling()
    {
        DestroyShadowCasterCullingRecords(results);
        results.shadowCullData = ZORVA_NEW(ShadowCullData, kMemTempJobAlloc)();
        SetupShadowCullData(results.cameraCullingParameters, nullptr, results.parameters, 0, *results.shadowCullData);
    }

    // Handed to SetScreenManager by address, so it is a member of the static scene and not a local
    // of the constructor.
    TestScreenManager screen;
    Mesh* mesh;
    Camera* camera;
    Light* light;
    CullResults results;
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

void BM_ShadowCasterCullingJobs(benchmark::State& state)
{
    Scene& scene = Shared();
    int32_t casters = 0;
    for (auto _ : state)
    {
        scene.ResetShadowCulling();
        // Makes records for the one visible light and returns the index of the first, from which
        // the culling runs to the end of shadowedLights.
        const int32_t first = CreateShadowCasterCullingRecords(scene.results, 0, 1);
        CullDirectionalShadowCasters(scene.results, first, int32_t(scene.results.shadowedLights.size()));
        // Looked up again in each iteration, because the reset destroys the earlier record.
        ShadowedLight* light = GetShadowedLight(scene.results, scene.results.visibleLights.lights[0]);
        // Starts from zero each time, so the counter reports one iteration's casters and not a sum
        // that grows with the iteration count.
        casters = 0;
        for (int32_t r = 0; r < light->visibleCount; ++r)
            casters += light->visible[r].size;
        Keep(light->casterBounds);
        Keep(casters);
    }
    state.counters["casters"] = double(casters);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
// CPU time is taken over the whole process, so work on the job threads is included; the rates use
// wall-clock time.
BENCHMARK(BM_ShadowCasterCullingJobs)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PlainLoopShadowCasterCulling(benchmark::State& state)
{
    Scene& scene = Shared();
    scene.ResetShadowCulling();
    const CullResults& results = scene.results;
    // A local record, prepared once before the loop; the loop reads only its culling planes.
    ShadowedLight light;
    PrepareLightShadowCulling(results.visibleLights.lights[0], *results.shadowCullData, results.parameters, light);
    ShadowCasterCullingContext context;
    context.cullData = results.shadowCullData;
    for (int i = 0; i < kLayerCount; ++i)
        context.layerCullDistances[i] = results.shadowCullData->layerCullDistances[i];
    // A caster's layer must be in both the cull data's mask and the light's: 0110 and 0011 leave
    // 0010.
    context.layerMask = results.shadowCullData->cullingMask & scene.light->GetSharedLightData()->cullingMask;
    // One list per range, sized for the case that every node passes, so that the timed loop does
    // not allocate.
    std::vector<std::vector<int32_t>> lists(size_t(results.parameters.sceneRangeCount));
    for (int32_t r = 0; r < results.parameters.sceneRangeCount; ++r)
        lists[size_t(r)].resize(results.parameters.sceneRanges[r].count);
    int32_t casters = 0;
    for (auto _ : state)
    {
        const float inf = std::numeric_limits<float>::infinity();
        // Inverted, so that the first box encapsulated replaces both corners. With no casters it
        // stays inverted.
        MinMaxAABB bounds(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
        casters = 0;
        for (int32_t r = 0; r < results.parameters.sceneRangeCount; ++r)
        {
            const SceneRange& range = results.parameters.sceneRanges[r];
            if (range.count == 0)
                continue;
            // Starts empty, with room for the whole range. Opaque below keeps the compiler from
            // moving work on the unchanging planes out of the loop.
            IndexList list{lists[size_t(r)].data(), 0, int32_t(range.count)};
            CullNodesByPlanes(range.bounds, range.nodes, 0, range.count, Opaque(&light)->cullingParameters, list);
            // Works in place on the nodes that passed the planes, so it must run between the plane
            // test and the union for the bounds to cover casters only.
            FilterShadowCasters(range.bounds, range.nodes, context, list);
            const MinMaxAABB box = ComputeBoundsUnion(range.bounds, list);
            // An empty list has no box to merge, so its result is left out.
            if (list.size != 0)
            {
                bounds.Encapsulate(box.m_Min);
                bounds.Encapsulate(box.m_Max);
            }
            casters += list.size;
        }
        benchmark::ClobberMemory();
        Keep(bounds);
        Keep(casters);
    }
    state.counters["casters"] = double(casters);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(BM_PlainLoopShadowCasterCulling)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

// Both sides must find the same number of casters, which also checks the jobs' result against the
// plain loop's.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainLoopShadowCasterCulling", "BM_ShadowCasterCullingJobs"}},
                     .same = {"casters", "items"});
