// A camera's culling of 10,000 mesh renderers in 500 LOD groups of four levels (five renderers each), the
// groups spread along the view so that every level and culling is selected: Camera::Cull (LOD selection of
// every group, then scene culling of every range in jobs). Against it, one plain loop on the main thread
// that makes the same selection (distance per group, threshold walk) and the same node tests (layer,
// renderer, removal, LOD mask against the selection, the six planes on the bounds).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineBringUp.h"
#include "Tests/Support/TestScreenManager.h"
#include "bench/BenchmarkMain.h"

#include <cmath>
#include <vector>

namespace
{
const int kLODGroupCount = 500;
const int kLevels = 4;
const int kPerLevel = 5;
const int kLODRendererCount = kLODGroupCount * kLevels * kPerLevel;

// Each ask is 10 ms after the last: past the 1 ms reuse, so that every run selects again.
double s_LODBenchClock = 0.0;
double LODBenchClock()
{
    return s_LODBenchClock += 0.01;
}

struct LODScene
{
    LODScene()
    {
        BringUpObjectModel();
        if (!JobQueueExists())
            CreateJobSystem();
        screen.width = 1080;
        screen.height = 1920;
        SetScreenManager(&screen);
        mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[3] = {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {0, 0.2f, 0}};
        mesh->SetVertices(positions, 3);
        const float heights[kLevels] = {0.5f, 0.2f, 0.08f, 0.02f};
        for (int g = 0; g < kLODGroupCount; ++g)
        {
            // Along the view from 1 to 120 units, across a 10-unit strip.
            const Vector3f centre(float(g % 20) * 0.5f - 5.0f, float((g / 20) % 5) - 2.0f, 1.0f + float(g) * 0.24f);
            GameObject& holder = CreateGameObject("Group", "Transform", static_cast<const char*>(nullptr));
            holder.GetTransformPtr()->SetPosition(centre);
            std::vector<LOD> lods(kLevels);
            for (int level = 0; level < kLevels; ++level)
            {
                lods[size_t(level)].screenRelativeHeight = heights[level];
                for (int r = 0; r < kPerLevel; ++r)
                {
                    GameObject& go =
                        CreateGameObject("Renderer", "Transform", "MeshRenderer", static_cast<const char*>(nullptr));
                    go.SetLayer(uint32_t(r % 4));
                    go.GetTransformPtr()->SetPosition(centre + Vector3f(float(r) * 0.1f, float(level) * 0.1f, 0));
                    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
                    renderer.SetMeshID(mesh->GetInstanceID());
                    lods[size_t(level)].renderers.push_back(LODRenderer{PPtr<Renderer>(&renderer)});
                }
            }
            LODGroup& group = *static_cast<LODGroup*>(AddComponent(holder, TypeOf<LODGroup>(), nullptr, nullptr));
            group.SetLODs(lods);
            group.AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        GameObject& eye = CreateGameObject("Camera", "Transform", static_cast<const char*>(nullptr));
        eye.GetTransformPtr()->SetPosition(Vector3f(0, 0, -1));
        camera = static_cast<Camera*>(AddComponent(eye, TypeOf<Camera>(), nullptr, nullptr));
        camera->SetFieldOfView(60.0f);
        camera->SetFar(1000.0f);
        camera->SetCullingMask(0x7);
        GetLODGroupManager().SetLODBias(1.0f);
        GetLODGroupManager().SetTimeSource(&LODBenchClock);
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    }

    TestScreenManager screen;
    Mesh* mesh;
    Camera* camera;
};

LODScene& SharedLODScene()
{
    static LODScene scene;
    return scene;
}

void BM_CameraCullWithLODGroups(benchmark::State& state)
{
    LODScene& scene = SharedLODScene();
    int32_t visible = 0;
    for (auto _ : state)
    {
        CullResults results;
        scene.camera->Cull(results);
        visible = results.cullingOutput.visible[kSceneRangeDynamic].size;
        Keep(visible);
    }
    state.counters["visible"] = double(visible);
    state.SetItemsProcessed(state.iterations() * kLODRendererCount);
}
BENCHMARK(BM_CameraCullWithLODGroups)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PlainLoopLODCull(benchmark::State& state)
{
    LODScene& scene = SharedLODScene();
    RendererScene& rendererScene = GetRendererScene();
    LODGroupManager& manager = GetLODGroupManager();
    Plane planes[6];
    ExtractProjectionPlanes(scene.camera->GetCullingMatrix(), planes);
    const uint32_t mask = scene.camera->GetCullingMask();
    std::vector<int32_t> visible(rendererScene.GetNodeCount());
    std::vector<uint8_t> selection(manager.GetRecordCount());
    const Vector3f eye = scene.camera->GetGameObject().GetTransformPtr()->GetPosition();
    const float factor = 2.0f * std::tan(scene.camera->GetFieldOfView() * float(M_PI) / 360.0f) / manager.GetLODBias();
    int32_t size = 0;
    for (auto _ : state)
    {
        for (size_t r = 1; r < manager.GetRecordCount(); ++r)
        {
            const LODGroupRecord& record = manager.GetRecord(uint32_t(r));
            const Vector3f d = eye - record.worldReferencePoint;
            const float c = factor * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            uint8_t bits = 0;
            for (uint32_t i = 0; i < record.lodCount; ++i)
                if (c < record.thresholds[i])
                {
                    bits = uint8_t(1u << i);
                    break;
                }
            selection[r] = bits;
        }
        const SceneNode* nodes = rendererScene.GetNodes();
        const AABB* bounds = rendererScene.GetBounds();
        const size_t count = rendererScene.GetNodeCount();
        size = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const SceneNode& node = nodes[i];
            if ((mask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr || node.IsPendingRemoval())
                continue;
            const uint32_t group = node.GetLODGroupIndex();
            if (group != 0 && (group >= selection.size() || (selection[group] & node.lodMask) == 0))
                continue;
            if (IntersectAABBFrustum(bounds[i], planes))
                visible[size_t(size++)] = int32_t(i);
        }
        benchmark::ClobberMemory();
        Keep(size);
    }
    state.counters["visible"] = double(size);
    state.SetItemsProcessed(state.iterations() * kLODRendererCount);
}
BENCHMARK(BM_PlainLoopLODCull)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PlainLoopLODCull", "BM_CameraCullWithLODGroups"});
