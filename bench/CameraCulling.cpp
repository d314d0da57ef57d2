// A camera's culling and render-node queue over 10,000 mesh renderers on their own game objects, half of them
// inside the view and on four layers of which the camera shows three: Camera::Cull (parameters, scene culling
// of every range in jobs, callback collection) and CullResults::PrepareForRendering (the queue, its fills in
// jobs: the meshes live on an OpenGL ES device as in the player). Against it, one plain loop on the main thread
// over the same node and bounds arrays with the same tests (layer, renderer, removal, LOD group, shadow mode,
// the six planes on the bounds) and then the same node fills, run inline. Both sides print their fill counts,
// in jobs and on the main thread. The jobbed sides take the worker count as their argument.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchmarkMain.h"
#include "bench/CullingBench.h"
#include "bench/JobBench.h"

#include <vector>

namespace
{
const int kRendererCount = 10000;

struct Scene
{
    Scene()
    {
        cullingbench::StartDevice(gles, 1080, 1920);
        mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[3] = {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {0, 0.2f, 0}};
        mesh->SetVertices(positions, 3);
        for (int i = 0; i < kRendererCount; ++i)
        {
            GameObject& go =
                CreateGameObject("Renderer", "Transform", "MeshRenderer", static_cast<const char*>(nullptr));
            go.SetLayer(uint32_t(i % 4));
            const float row = float((i / 2) % 80) * 0.1f - 4.0f, column = float((i / 160) % 60) * 0.09f - 2.7f;
            // Even renderers inside the view, odd ones far to its side.
            go.GetTransformPtr()->SetPosition(Vector3f(i % 2 == 0 ? column : 200.0f + column, row, float(i % 13)));
            go.QueryComponent<MeshRenderer>()->SetMeshID(mesh->GetInstanceID());
        }
        GameObject& eye = CreateGameObject("Camera", "Transform", static_cast<const char*>(nullptr));
        eye.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        camera = static_cast<Camera*>(AddComponent(eye, TypeOf<Camera>(), nullptr, nullptr));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5);
        camera->SetCullingMask(0x7);
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
        // The first fills upload the mesh on the main thread; from then on they run in jobs.
        CullResults results;
        camera->Cull(results);
        results.PrepareForRendering();
    }

    glesbench::BenchDevice gles;
    Mesh* mesh;
    Camera* camera;
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

void BM_CameraCullAndPrepare(benchmark::State& state)
{
    Scene& scene = Shared();
    jobbench::UseWorkers(state);
    cullingbench::CullAndPrepare(state, *scene.camera, kRendererCount);
}
BENCHMARK(BM_CameraCullAndPrepare)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The culling alone: Camera::Cull, and the plain loop's tests without the fills.
void BM_CameraCull(benchmark::State& state)
{
    Scene& scene = Shared();
    jobbench::UseWorkers(state);
    int32_t visible = 0;
    for (auto _ : state)
    {
        CullResults results;
        scene.camera->Cull(results);
        visible = results.cullingOutput.visible[kSceneRangeDynamic].size;
        Keep(visible);
    }
    state.counters["visible"] = double(visible);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(BM_CameraCull)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The tests of a node, as scene culling makes them, in one plain loop.
int32_t PlainCull(const Plane (&planes)[6], uint32_t mask, std::vector<int32_t>& visible)
{
    RendererScene& rendererScene = GetRendererScene();
    const SceneNode* sceneNodes = rendererScene.GetNodes();
    const AABB* bounds = rendererScene.GetBounds();
    const size_t count = rendererScene.GetNodeCount();
    int32_t size = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const SceneNode& node = sceneNodes[i];
        if (node.flags >= 0xC0000000u || (mask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr ||
            node.IsPendingRemoval() || node.GetLODGroupIndex() != 0)
            continue;
        if (IntersectAABBFrustum(bounds[i], planes))
            visible[size_t(size++)] = int32_t(i);
    }
    return size;
}

void BM_PlainLoopCull(benchmark::State& state)
{
    Scene& scene = Shared();
    jobbench::UseWorkers(state);
    Plane planes[6];
    ExtractProjectionPlanes(scene.camera->GetCullingMatrix(), planes);
    std::vector<int32_t> visible(GetRendererScene().GetNodeCount());
    int32_t size = 0;
    for (auto _ : state)
    {
        size = PlainCull(planes, Opaque(scene.camera->GetCullingMask()), visible);
        benchmark::ClobberMemory();
        Keep(size);
    }
    state.counters["visible"] = double(size);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(BM_PlainLoopCull)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_PlainLoopCullAndFill(benchmark::State& state)
{
    Scene& scene = Shared();
    jobbench::UseWorkers(state);
    Plane planes[6];
    ExtractProjectionPlanes(scene.camera->GetCullingMatrix(), planes);
    const uint32_t mask = scene.camera->GetCullingMask();
    std::vector<int32_t> visible(GetRendererScene().GetNodeCount());
    RenderNodeQueue queue(kMemTempJobAlloc);
    int64_t nodes = 0;
    cullingbench::FillCounter fills(state);
    for (auto _ : state)
    {
        nodes = cullingbench::FillInline(queue, visible, PlainCull(planes, Opaque(mask), visible));
        Keep(nodes);
    }
    state.counters["nodes"] = double(nodes);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(BM_PlainLoopCullAndFill)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
} // namespace

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"BM_PlainLoopCullAndFill", "BM_CameraCullAndPrepare"},
                                   {"BM_PlainLoopCull", "BM_CameraCull"}},
                         .same = {"nodes", "visible", "items"});
