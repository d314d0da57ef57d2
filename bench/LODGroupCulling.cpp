// A camera's culling of 10,000 mesh renderers in 500 LOD groups of four levels (five renderers each), the
// groups spread along the view so that every level and culling is selected: Camera::Cull (LOD selection of
// every group, then scene culling of every range in jobs), and with CullResults::PrepareForRendering (the
// queue, its fills in jobs: the meshes live on an OpenGL ES device as in the player). Against it, one plain
// loop on the main thread that makes the same selection (distance per group, threshold walk, the mask and fade
// of every group) and the same node tests (layer, renderer, removal, LOD mask against the selection, the six
// planes on the bounds), then the same node fills with the selection's fades, run inline. Both sides print
// their fill counts, in jobs and on the main thread. The jobbed sides take the worker count as their argument.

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
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchmarkMain.h"
#include "bench/CullingBench.h"
#include "bench/JobBench.h"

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
        cullingbench::StartDevice(gles, 1080, 1920);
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
        // The first fills upload the mesh on the main thread; from then on they run in jobs.
        CullResults results;
        camera->Cull(results);
        results.PrepareForRendering();
    }

    glesbench::BenchDevice gles;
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
    state.SetItemsProcessed(state.iterations() * kLODRendererCount);
}
BENCHMARK(BM_CameraCullWithLODGroups)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_CameraCullAndPrepareWithLODGroups(benchmark::State& state)
{
    LODScene& scene = SharedLODScene();
    jobbench::UseWorkers(state);
    cullingbench::CullAndPrepare(state, *scene.camera, kLODRendererCount);
}
BENCHMARK(BM_CameraCullAndPrepareWithLODGroups)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The selection of every group and the tests of every node, as LOD selection and scene culling make them, in
// one plain loop.
class PlainLODCull
{
public:
    explicit PlainLODCull(const Camera& camera)
        : m_Manager(GetLODGroupManager()), m_Mask(camera.GetCullingMask()),
          m_Eye(camera.GetGameObject().GetTransformPtr()->GetPosition()),
          m_Factor(2.0f * std::tan(camera.GetFieldOfView() * float(M_PI) / 360.0f) / m_Manager.GetLODBias()),
          m_Selection(m_Manager.GetRecordCount()), m_Fades(m_Manager.GetRecordCount())
    {
        ExtractProjectionPlanes(camera.GetCullingMatrix(), m_Planes);
    }

    int32_t Run(std::vector<int32_t>& visible)
    {
        for (size_t r = 1; r < m_Manager.GetRecordCount(); ++r)
        {
            const LODGroupRecord& record = m_Manager.GetRecord(uint32_t(r));
            const Vector3f d = m_Eye - record.worldReferencePoint;
            const float c = m_Factor * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            uint8_t bits = 0;
            float fade = 0.0f;
            for (uint32_t i = 0; i < record.lodCount; ++i)
                if (c < record.thresholds[i])
                {
                    bits = uint8_t(1u << i);
                    // Within its transition width a level blends with the next one.
                    const float width = record.fadeParameters[i];
                    if (width > 0.0f && width > record.thresholds[i] - c)
                    {
                        bits = uint8_t(bits | (bits << 1));
                        fade = (record.thresholds[i] - c) / width;
                    }
                    break;
                }
            m_Selection[r] = bits;
            m_Fades[r] = fade;
        }
        RendererScene& rendererScene = GetRendererScene();
        const SceneNode* nodes = rendererScene.GetNodes();
        const AABB* bounds = rendererScene.GetBounds();
        const size_t count = rendererScene.GetNodeCount();
        const uint32_t mask = Opaque(m_Mask);
        int32_t size = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const SceneNode& node = nodes[i];
            if ((mask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr || node.IsPendingRemoval())
                continue;
            const uint32_t group = node.GetLODGroupIndex();
            if (group != 0 && (group >= m_Selection.size() || (m_Selection[group] & node.lodMask) == 0))
                continue;
            if (IntersectAABBFrustum(bounds[i], m_Planes))
                visible[size_t(size++)] = int32_t(i);
        }
        return size;
    }

    // The masks and fades of the last run, as the fills read a camera's LOD selection.
    LODDataArray Selection() const { return LODDataArray{m_Selection.data(), m_Fades.data(), m_Selection.size()}; }

private:
    LODGroupManager& m_Manager;
    Plane m_Planes[6];
    uint32_t m_Mask;
    Vector3f m_Eye;
    float m_Factor;
    std::vector<uint8_t> m_Selection;
    std::vector<float> m_Fades;
};

void BM_PlainLoopLODCull(benchmark::State& state)
{
    LODScene& scene = SharedLODScene();
    jobbench::UseWorkers(state);
    PlainLODCull cull(*scene.camera);
    std::vector<int32_t> visible(GetRendererScene().GetNodeCount());
    int32_t size = 0;
    for (auto _ : state)
    {
        size = cull.Run(visible);
        benchmark::ClobberMemory();
        Keep(size);
    }
    state.counters["visible"] = double(size);
    state.SetItemsProcessed(state.iterations() * kLODRendererCount);
}
BENCHMARK(BM_PlainLoopLODCull)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_PlainLoopLODCullAndFill(benchmark::State& state)
{
    LODScene& scene = SharedLODScene();
    jobbench::UseWorkers(state);
    PlainLODCull cull(*scene.camera);
    std::vector<int32_t> visible(GetRendererScene().GetNodeCount());
    RenderNodeQueue queue(kMemTempJobAlloc);
    int64_t nodes = 0;
    cullingbench::FillCounter fills(state);
    const LODDataArray selection = cull.Selection();
    for (auto _ : state)
    {
        nodes = cullingbench::FillInline(queue, visible, cull.Run(visible), &selection);
        Keep(nodes);
    }
    state.counters["nodes"] = double(nodes);
    state.SetItemsProcessed(state.iterations() * kLODRendererCount);
}
BENCHMARK(BM_PlainLoopLODCullAndFill)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
} // namespace

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"BM_PlainLoopLODCull", "BM_CameraCullWithLODGroups"},
                                   {"BM_PlainLoopLODCullAndFill", "BM_CameraCullAndPrepareWithLODGroups"}},
                         .same = {"nodes", "visible", "items"});
