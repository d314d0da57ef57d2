// Runs of mesh render nodes on Mesa's llvmpipe, from one camera's render-node queue and through one device:
// 500 small quads dynamically batched (world-space vertices written by geometry jobs into the shared dynamic
// buffers, one draw) against the same 500 nodes drawn one by one; and 1,000 quads of an instancing material drawn
// instanced (per-instance values written into the constant-buffer updates, one draw per batch) against the same
// 1,000 nodes drawn one by one.

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchmarkMain.h"
#include "bench/GLESBenchDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
namespace batchbench
{
// Read as the first 500 entries of the shared 1,000-entry list, so it must not exceed
// kInstancedCount: the draw loops index that list without a bounds check.
constexpr int kBatchedCount = 500;
constexpr int kInstancedCount = 1000;

// One camera's queue of 1,000 quads: the first 500 of a plain material, the other 500 and those again of an
// instancing one are read as two runs of the same queue.
struct BatchBench
{
    // Declared first and so destroyed last: members go in reverse order, which means the render
    // loop context and the cull results are released before the device object.
    glesbench::BenchDevice gles;
    GfxDeviceGLES* device = nullptr;
    Camera* camera = nullptr;
    Material* material = nullptr;
    // Kept for as long as the bench lives because the context in holder is created from what these
    // results prepare, and every benchmark reads its queue through that context.
    std::unique_ptr<CullResults> results;
    RenderLoopHolder holder;
    std::vector<BatchInstanceData> instances;
    renderertest::TestCulling culling;

    // Builds the whole scene once. Each early return leaves instances empty, so Ready() answers
    // false and the benchmarks skip with an error instead of timing a partial scene.
    BatchBench()
    {
        if (!gles.Start(true))
            return;
        device = gles.device;

        Shader* shader = glesbench::LoadShader(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Unlit-Color.shader");
        // The instanced benchmark needs this variant in the first pass, so a shader that lacks it
        // ends the setup here.
        if (shader == nullptr || !shader->GetShaderImpl()->GetSubShader(0).GetPass(0)->HasInstancingVariant())
            return;
        material = Material::CreateMaterial(shader, 0);
        // One material serves all 1,000 quads and all four benchmarks. The one-by-one and
        // dynamically batched runs still draw plainly, because they apply the pass through SetPass
        // and not through a DrawBatcher.
        material->SetEnableInstancing(true);
        Mesh* quad = CreateObjectFromCode<Mesh>();
        const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        // Two triangles share the diagonal from corner 0 to corner 2, and both run clockwise with
        // x to the right and y up.
        const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
        quad->SetVertices(corners, 4);
        if (!quad->SetIndices(triangles, 6, 0, kPrimitiveTriangles))
            return;
        quad->RecalculateBounds();
        for (int i = 0; i < kInstancedCount; ++i)
        {
            GameObject& go = CreateGameObject("Quad", "Transform", "MeshRenderer", static_cast<const char*>(nullptr));
            // A grid of 40 columns and 25 rows. Quad 499 has column 19 and row 12, so it lies at
            // (-0.05, -0.04); quad 999 has column 39 and row 24, at (0.95, 0.92). With a scale of
            // 0.04 against steps of 0.05 and 0.08, no two quads overlap.
            go.GetTransformPtr()->SetPosition(Vector3f(float(i % 40) * 0.05f - 1.0f, float(i / 40) * 0.08f - 1.0f, 0));
            go.GetTransformPtr()->SetLocalScale(Vector3f(0.04f, 0.04f, 1));
            MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
            renderer.SetMeshID(quad->GetInstanceID());
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(material->GetInstanceID(), 0);
            culling.Add(kSceneRangeDynamic, renderer);
        }
        GameObject& eye = CreateGameObject("Camera", "Transform", static_cast<const char*>(nullptr));
        eye.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        camera = static_cast<Camera*>(AddComponent(eye, TypeOf<Camera>(), nullptr, nullptr));
        camera->SetOrthographic(true);
        // Half the view's height: the rows span about -1.02 to 0.94 in y, so they fit within -1.2
        // to 1.2.
        camera->SetOrthographicSize(1.2f);
        camera->SetClearFlags(Camera::kSolidColor);
        // The renderers and transforms were set up just above, so the scene has to take in those
        // changes before the camera culls it.
        GetRendererScene().ApplyPendingChanges();
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());

        results = std::make_unique<CullResults>();
        camera->Cull(*results);
        CreateRenderLoopContext(*camera, results->PrepareForRendering(), holder);
        const RenderNodeQueue& queue = *holder.context->queue;
        // Entry i names queue node i, so a run is simply a prefix of this list, in queue order.
        for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
            instances.push_back(BatchInstanceData{uint32_t(i), 0, {}});
    }

    // The exact count also rejects a scene in which culling dropped a quad, since each benchmark
    // reports a fixed number of items.
    bool Ready() const { return holder.context != nullptr && instances.size() == size_t(kInstancedCount); }

    // The material's plain pass; answers the channels it reads.
    uint32_t ApplyPass()
    {
        camera->ClearWithSkybox(false);
        return uint32_t(material->SetPass(0, GetGlobalPassContext(), material->GetShader()->GetActiveSubShaderIndex()));
    }

    // The baseline of both pairs. The pass is applied once for the run, then each node sets its
    // own world matrix before its draw callback, as the quads differ only in position. The count
    // must not exceed the size of instances.
    void DrawOneByOne(int count)
    {
        const uint32_t channels = ApplyPass();
        const RenderNodeQueue& queue = *holder.context->queue;
        const std::vector<BatchInstanceData>& nodes = *Opaque(&instances);
        for (int i = 0; i < count; ++i)
        {
            const RenderNode& node = queue.GetNode(nodes[size_t(i)].nodeIndex);
            device->SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            node.draw(queue, nodes[size_t(i)].nodeIndex, channels, 0);
        }
    }
};

// Built on the first call and shared by all four benchmarks. Each one calls this before its timed
// loop, so the setup is never measured.
BatchBench& Bench()
{
    static BatchBench s_Bench;
    return s_Bench;
}

void SmallMeshesOneByOne(benchmark::State& state)
{
    BatchBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES scene");
    for (auto _ : state)
        bench.DrawOneByOne(kBatchedCount);
    state.SetItemsProcessed(state.iterations() * kBatchedCount);
}

void SmallMeshesDynamicallyBatched(benchmark::State& state)
{
    BatchBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES scene");
    const RenderNodeQueue& queue = *bench.holder.context->queue;
    // Lives outside the loop because the batch holds only its address, which must stay valid
    // during the call.
    RenderNodeBatchInfo info;
    info.dynamicBatching = true;
    for (auto _ : state)
    {
        // Clearing and applying the pass are timed here as they are in DrawOneByOne, so the pair
        // differs only in how the nodes are submitted.
        const uint32_t channels = bench.ApplyPass();
        const std::vector<BatchInstanceData>& nodes = *Opaque(&bench.instances);
        RenderMeshNodesBatched(queue, RenderNodeBatch{nodes.data(), size_t(kBatchedCount), &info}, channels);
    }
    state.SetItemsProcessed(state.iterations() * kBatchedCount);
}

void InstancesOneByOne(benchmark::State& state)
{
    BatchBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES scene");
    for (auto _ : state)
        bench.DrawOneByOne(kInstancedCount);
    state.SetItemsProcessed(state.iterations() * kInstancedCount);
}

// The forward loop's way: the batcher applies the instancing variant and collects the run, whose flush fills
// the per-instance values and draws.
void InstancesInstanced(benchmark::State& state)
{
    BatchBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES scene");
    const RenderNodeQueue& queue = *bench.holder.context->queue;
    Shader* shader = bench.material->GetShader();
    ShaderPass& pass = *shader->GetShaderImpl()->GetActiveSubShader().GetPass(0);
    // Held across the whole loop and released right after it, ahead of the error return, so both
    // ways out give the reference back.
    SharedMaterialData* data = bench.material->AcquireSharedMaterialData();
    bool instanced = true;
    for (auto _ : state)
    {
        // Only the clear is done here, not ApplyPass, because PreparePass below applies the pass
        // itself.
        bench.camera->ClearWithSkybox(false);
        DrawBatcher batcher(*bench.device, queue, false, true, false);
        batcher.PreparePass(GetGlobalPassContext(), *data, shader, pass, kRenderNodeInstancing, false);
        // Stays false once any iteration falls back, so a single plain pass is enough to reject
        // the run.
        instanced = instanced && batcher.IsInstancing();
        const std::vector<BatchInstanceData>& nodes = *Opaque(&bench.instances);
        for (int i = 0; i < kInstancedCount; ++i)
            batcher.AddDraw(nodes[size_t(i)].nodeIndex, 0);
        // Must stay inside the iteration: draws still collected in the batcher are submitted here,
        // and without it their cost would be missed.
        batcher.Flush(kFlushOther);
    }
    data->Release();
    // Without this check, a fallback to plain draws would be reported as an instanced time.
    if (!instanced)
        return state.SkipWithError("the pass did not draw instanced");
    state.SetItemsProcessed(state.iterations() * kInstancedCount);
}
} // namespace batchbench
} // namespace

// Wall time is measured because the geometry jobs and llvmpipe's rasterizer can work on other
// threads, which the main thread's CPU time would leave out.
BENCHMARK(batchbench::SmallMeshesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(batchbench::SmallMeshesDynamicallyBatched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(batchbench::InstancesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(batchbench::InstancesInstanced)->Unit(benchmark::kMillisecond)->UseRealTime();

// The names must match the registered ones exactly, including the namespace and the "/real_time"
// suffix that UseRealTime adds. Renaming a benchmark or dropping UseRealTime means changing them
// here too.
ZORVA_BENCHMARK_MAIN(.pairs = {{"batchbench::SmallMeshesOneByOne/real_time",
                                "batchbench::SmallMeshesDynamicallyBatched/real_time"},
                               {"batchbench::InstancesOneByOne/real_time", "batchbench::InstancesInstanced/real_time"}},
                     .same = {"items"})
