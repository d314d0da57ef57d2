// The per-camera walk of a terrain's trees: 20,000 plain-mesh trees on a 1024-unit terrain, a camera standing
// among them looking along +z with a tree distance of 600, billboards from 60 with a cross-fade of 10. The tree
// renderer's walk culls whole groups of at most 500 by their boxes, draws far groups as their prebuilt billboard
// meshes (kept from the first frame) and classifies the trees of near groups one by one. Against it, a plain
// loop over every instance: its world position and squared distance, near trees to the mesh list, the others
// within the tree distance tested on the frustum by their boxes into the billboard list. Both sides print how many
// trees they put in each list: the mesh lists match; the walk's billboards count every tree of a group whose box
// is seen, so they are more than the trees seen one by one.

#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/EngineTestHarness.h"
#include "bench/BenchmarkMain.h"

#include <memory>
#include <vector>

namespace
{
constexpr int kTreeCount = 20000;
constexpr float kTerrainSize = 1024.0f;

struct Forest
{
    Forest()
    {
        enginetest::StartEngine();
        data = TerrainData::CreateFromCode();
        // 33 samples a side: 1024 x 1024.
        data->GetHeightmap().SetScale(Vector3f(kTerrainSize / 32.0f, 20.0f, kTerrainSize / 32.0f));
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        const Vector3f corners[2] = {Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 1, 0.5f)};
        mesh->SetVertices(corners, 2);
        mesh->SetBounds(AABB(Vector3f(0, 0.5f, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        GameObject& prefab = CreateGameObject("Tree", "Transform", "MeshFilter", "MeshRenderer",
                                              static_cast<const char*>(nullptr));
        prefab.SetActive(false);
        prefab.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer& renderer = *prefab.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(Material::CreateMaterial(nullptr, 0)->GetInstanceID(), 0);
        TreeDatabase& trees = data->GetTreeDatabase();
        TreePrototype prototype;
        prototype.prefab = &prefab;
        trees.GetTreePrototypes().push_back(prototype);
        // A jittered grid of 142 x 141 trees.
        for (int i = 0; i < kTreeCount; ++i)
        {
            const int column = i % 142, row = i / 142;
            const float jitter = float((i * 7919) % 100) / 100.0f;
            TreeInstance tree;
            tree.position = Vector3f((float(column) + 0.5f + 0.3f * jitter) / 142.5f, 0.0f,
                                     (float(row) + 0.5f + 0.3f * (1.0f - jitter)) / 141.5f);
            tree.widthScale = 3.0f + jitter;
            tree.heightScale = 6.0f + 2.0f * jitter;
            tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            trees.GetTreeInstances().push_back(tree);
        }
        trees.RefreshPrototypes();
        renderer_ = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), false);
        // Standing at the south third, looking north: 60 degrees, square.
        eye = Vector3f(512.0f, 2.0f, 300.0f);
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
        view.SetTRS(eye, Quaternionf::identity(), Vector3f(1, 1, -1));
        Matrix4x4f worldToCamera;
        view.InvertFull(worldToCamera);
        Matrix4x4f worldToClip = projection;
        worldToClip *= worldToCamera;
        ExtractProjectionPlanes(worldToClip, frustum);
        distances = TreeRenderer::ComputeDistances(600.0f, 60.0f, 10.0f);
        // The first walk makes the far groups' billboard meshes; later walks keep them.
        renderer_->WalkTrees(eye, frustum, distances);
    }

    TerrainData* data = nullptr;
    std::unique_ptr<TreeRenderer> renderer_;
    Vector3f eye;
    Plane frustum[6];
    TreeRenderer::Distances distances;
};

Forest& Shared()
{
    static Forest* forest = new Forest();
    return *forest;
}

void BM_TreeRendererWalk(benchmark::State& state)
{
    Forest& forest = Shared();
    TreeRenderer& renderer = *forest.renderer_;
    for (auto _ : state)
    {
        renderer.WalkTrees(forest.eye, forest.frustum, forest.distances);
        Keep(renderer.GetMeshTrees().size());
    }
    size_t inGroups = 0;
    for (const TreePartitionNode* leaf : renderer.GetBillboardLeaves())
        inGroups += leaf->instances.size();
    state.counters["meshes"] = double(renderer.GetMeshTrees().size());
    state.counters["billboards"] = double(renderer.GetNearBillboards().size() + inGroups);
    state.counters["groups"] = double(renderer.GetBillboardLeaves().size());
    state.SetItemsProcessed(state.iterations() * kTreeCount);
}
BENCHMARK(BM_TreeRendererWalk)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// Every instance: its box against the frustum, its squared distance against the tree and mesh-end distances.
void BM_PlainLoopWalk(benchmark::State& state)
{
    Forest& forest = Shared();
    TreeRenderer& renderer = *forest.renderer_;
    dynamic_array<TreeInstance>& trees = forest.data->GetTreeDatabase().GetTreeInstances();
    const float squaredTree = forest.distances.tree * forest.distances.tree;
    const float squaredMeshEnd = forest.distances.meshEnd * forest.distances.meshEnd;
    dynamic_array<int32_t> meshes(kMemTempAlloc), billboards(kMemTempAlloc);
    for (auto _ : state)
    {
        meshes.clear();
        billboards.clear();
        const Vector3f eye = Opaque(forest.eye);
        for (size_t i = 0; i < trees.size(); ++i)
        {
            TreeInstance& tree = trees[i];
            const Vector3f p = renderer.GetWorldPosition(tree);
            tree.sortDistance = (p.x - eye.x) * (p.x - eye.x) + (p.z - eye.z) * (p.z - eye.z);
            if (!(tree.sortDistance < squaredTree))
                continue;
            // Near trees are meshes, frustum-tested later by the camera as the walk's are.
            if (tree.sortDistance < squaredMeshEnd)
            {
                meshes.push_back(int32_t(i));
                continue;
            }
            if (IntersectAABBFrustum(renderer.GetInstanceBox(tree), forest.frustum))
                billboards.push_back(int32_t(i));
        }
        benchmark::ClobberMemory();
        Keep(meshes.size());
    }
    state.counters["meshes"] = double(meshes.size());
    state.counters["billboards"] = double(billboards.size());
    state.SetItemsProcessed(state.iterations() * kTreeCount);
}
BENCHMARK(BM_PlainLoopWalk)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainLoopWalk", "BM_TreeRendererWalk"}}, .same = {"meshes", "items"},
                     .work = {"billboards"});
