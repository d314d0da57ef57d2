// The forward loop over 2,000 opaque mesh renderers with four flat-colour materials on Mesa's llvmpipe: pass
// choice, the sort job, the graphics job with the draw batcher and its per-object caches. Against it, the
// same draws issued straight to the device in the same sorted order: the material's pass applied when the
// material changes, the world matrix set and the mesh node drawn; and the same runs of one material handed
// to the mesh nodes' batched draw, which transforms the small meshes into dynamic batches. Then instancing:
// 1,000 renderers of one instancing material through the loop and through the draw batcher (its fills on the
// drawing thread, and as the jobs a render thread would leave them to), against the same nodes drawn one by one.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchmarkMain.h"
#include "bench/GLESBenchDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
namespace forwardbench
{
// Also the number of sorted draws that Ready expects, so each renderer has to survive culling and
// yield exactly one pass.
constexpr int kRendererCount = 2000;
constexpr int kMaterialCount = 4;

// One entry of the baseline's draw list. The node is kept as an index into the context's queue, so
// an entry is meaningful only while the holder keeps that context.
struct Draw
{
    const SharedMaterialData* material;
    ShaderPass* pass;
    uint32_t node;
    uint32_t subMesh;
};

// Consecutive draws of one material and pass.
struct Run
{
    const SharedMaterialData* material;
    ShaderPass* pass;
    // Nodes in the loop's sorted order. The batched draw gets this array by pointer, so it must
    // not be changed during the call.
    std::vector<BatchInstanceData> entries;
};

// Builds the scene once, lets the forward loop sort it, and copies the result into a flat draw
// list and into runs of equal material and pass. The three benchmarks on this scene thus draw the
// same objects in the same order. After a failed step the context stays null or the list stays
// short, and Ready says no.
struct ForwardBench
{
    // Declared first and so destroyed last: the cull results and the render loop holder go away
    // while the device still exists.
    glesbench::BenchDevice gles;
    GfxDeviceGLES* device = nullptr;
    Camera* camera = nullptr;
    std::unique_ptr<CullResults> results;
    RenderLoopHolder holder;
    std::vector<Draw> direct;
    std::vector<Run> runs;

    ForwardBench()
    {
        if (!gles.Start(true))
            return;
        device = gles.device;

        Shader* shader = glesbench::LoadShader(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Unlit-Color.shader");
        if (shader == nullptr)
            return;
        Material* materials[kMaterialCount];
        for (int m = 0; m < kMaterialCount; ++m)
        {
            materials[m] = Material::CreateMaterial(shader, 0);
            materials[m]->SetColor(GetPropertyID("_Color"), ColorRGBAf(0.25f * float(m), 0.5f, 1, 1));
        }
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[3] = {{-0.05f, -0.05f, 0}, {0.05f, -0.05f, 0}, {0, 0.05f, 0}};
        mesh->SetVertices(positions, 3);
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        for (int i = 0; i < kRendererCount; ++i)
        {
            // The null pointer closes the list of component names; the cast gives it pointer type.
            GameObject& go =
                CreateGameObject("Renderer", "Transform", "MeshRenderer", static_cast<const char*>(nullptr));
            // Fifty objects make a row. Object 120 has column 20 and row 2, so x = 20 * 0.04 - 1 =
            // -0.2, y = 2 * 0.05 - 1 = -0.9, and its depth is 120 % 7 = 1.
            go.GetTransformPtr()->SetPosition(
                Vector3f(float(i % 50) * 0.04f - 1.0f, float(i / 50) * 0.05f - 1.0f, float(i % 7)));
            MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
            renderer.SetMeshID(mesh->GetInstanceID());
            // Neighbours get different materials, so runs of one material exist only if the sort
            // brings them together.
            renderer.SetMaterial(materials[i % kMaterialCount]->GetInstanceID(), 0);
        }
        GameObject& eye = CreateGameObject("Camera", "Transform", static_cast<const char*>(nullptr));
        eye.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        camera = static_cast<Camera*>(AddComponent(eye, TypeOf<Camera>(), nullptr, nullptr));
        camera->SetOrthographic(true);
        // With an orthographic view, depth does not change what fits in the picture. A half-height
        // of 1.2 leaves a margin around rows that reach from -1.05 to 1.0.
        camera->SetOrthographicSize(1.2f);
        camera->SetClearFlags(Camera::kSolidColor);
        // Pending additions are applied and renderers updated before the cull, otherwise the
        // objects just made might not be found by it.
        GetRendererScene().ApplyPendingChanges();
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());

        results = std::make_unique<CullResults>();
        // Culling happens this one time. The instanced objects are created later, so they do not
        // enter these results although they join the same renderer scene.
        camera->Cull(*results);
        CreateRenderLoopContext(*camera, results->PrepareForRendering(), holder);
        SetupRenderLoopSorting(holder, false);
        BuildRenderObjectLists(*holder.context, *results);

        // The baseline's draws: the loop's sorted passes.
        ForwardShaderRenderLoop* loop =
            PrepareForwardShaderRenderLoop(*holder.context, holder.context->opaqueObjects, *results, true, false);
        // The sort runs as a job. Until its fence completes, the order of passItems must not be
        // relied on.
        CompleteFence(loop->sortFence);
        const RenderNodeQueue& queue = *holder.context->queue;
        // The sorted order is that of passItems; each item points back to its object through
        // entryIndex. Walking entries directly would lose the order.
        for (const ForwardPassItem& item : loop->passItems)
        {
            const RenderObjectEntry& entry = loop->entries[size_t(item.entryIndex)];
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            direct.push_back({node.materials[entry.GetMaterialIndex()].sharedMaterialData, item.pass, entry.nodeIndex,
                              entry.subMeshIndex});
        }
        // All that is needed has been copied into direct by now. The items and entries belong to
        // the loop and must not be touched after this.
        loop->Release();
        for (const Draw& draw : direct)
        {
            // A run ends as soon as the material or the pass changes, and equal runs further on
            // are not joined. Draws with materials A, A, B, A give three runs of 2, 1 and 1
            // entries, which preserves the sorted order.
            if (runs.empty() || runs.back().material != draw.material || runs.back().pass != draw.pass)
                runs.push_back({draw.material, draw.pass, {}});
            // Fields other than the node and sub-mesh indices start at zero.
            BatchInstanceData entry = {};
            entry.nodeIndex = draw.node;
            entry.subMeshIndex = draw.subMesh;
            runs.back().entries.push_back(entry);
        }
    }

    // The count must match exactly: fewer draws mean culled objects, more mean several passes per
    // object, and in both cases the items per iteration would be wrong.
    bool Ready() const { return holder.context != nullptr && direct.size() == size_t(kRendererCount); }
};

// The first caller pays for building the scene, before its timed loop starts. The instancing scene
// also comes through here for the device.
ForwardBench& Bench()
{
    static ForwardBench s_Bench;
    return s_Bench;
}

void ForwardLoopOpaqueNodes(benchmark::State& state)
{
    ForwardBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES scene");
    // The same context and object list serve all iterations. Choosing passes and sorting happen
    // inside the timed call, whereas the device baselines start from a list sorted beforehand.
    RenderLoopContext& context = *Opaque(bench.holder.context);
    for (auto _ : state)
        DoForwardShaderRenderLoop(context, context.opaqueObjects, *bench.results, true, false, true, 0);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void DirectDeviceDraws(benchmark::State& state)
{
    ForwardBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES scene");
    const RenderNodeQueue& queue = *bench.holder.context->queue;
    ShaderPassContext& passContext = GetGlobalPassContext();
    GfxDevice& device = *bench.device;
    for (auto _ : state)
    {
        // Clears before each round of draws, so that depth left by the previous iteration does not
        // reject the same triangles.
        bench.camera->ClearWithSkybox(false);
        // Reset in each iteration, so the first draw applies its material and gives channels a
        // real value in place of -1.
        const SharedMaterialData* applied = nullptr;
        int32_t channels = -1;
        for (const Draw& draw : *Opaque(&bench.direct))
        {
            if (draw.material != applied)
            {
                // The returned channels describe the vertex data the applied pass needs. They stay
                // in use for the draws that follow until the next material is applied.
                channels = ShaderPass::ApplyWithMaterialData(*draw.material, passContext, *draw.pass, nullptr);
                applied = draw.material;
            }
            const RenderNode& node = queue.GetNode(draw.node);
            // The matrix differs for each node, so it is set for each draw, even when the material
            // stays the same.
            device.SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            node.draw(queue, draw.node, uint32_t(channels), draw.subMesh);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
void BatchedDeviceDraws(benchmark::State& state)
{
    ForwardBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES scene");
    const RenderNodeQueue& queue = *bench.holder.context->queue;
    ShaderPassContext& passContext = GetGlobalPassContext();
    RenderNodeBatchInfo info;
    // Allows the mesh nodes' draw to merge small meshes. The batches hold a pointer to info, so it
    // is declared outside the loop and outlives them.
    info.dynamicBatching = true;
    int32_t batches = 0;
    for (auto _ : state)
    {
        bench.camera->ClearWithSkybox(false);
        // The statistic keeps counting up, so the value before the draws is subtracted afterwards.
        // If it goes from 40 to 52, this iteration made 12 batches.
        const int32_t before = bench.device->GetFrameStats().GetDrawStats().dynamicBatches;
        for (const Run& run : *Opaque(&bench.runs))
        {
            // One apply per run is enough, because a run never mixes materials or passes.
            const int32_t channels = ShaderPass::ApplyWithMaterialData(*run.material, passContext, *run.pass, nullptr);
            const RenderNodeBatch batch = {run.entries.data(), run.entries.size(), &info};
            // No world matrix is set here, unlike in the one-by-one loop: a run holds many nodes,
            // and their transforms are reached through the queue and the entries.
            RenderMeshNodesBatched(queue, batch, uint32_t(channels));
        }
        batches = bench.device->GetFrameStats().GetDrawStats().dynamicBatches - before;
    }
    // Reports the last iteration and not a sum, so the figure does not depend on how many
    // iterations were run.
    state.counters["dynamicBatches"] = double(batches);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
// 1,000 renderers of one instancing material on a layer of their own, each with its colour in its property
// block, seen by a second camera: the loop draws them as instanced batches. Against it the same nodes drawn one
// by one through the same device with the plain variant of the pass, and the same sorted run handed straight
// to the mesh nodes' batched draw with the instancing batcher.
constexpr int kInstancedCount = 1000;
// Used for the objects' layer and, as 1 << 8 = 256, for the camera's culling mask. The two have to
// agree or the camera sees nothing.
constexpr uint32_t kInstancedLayer = 8;

// A second scene on the device of the first. Its constructor calls Bench, so that static is
// complete earlier and is destroyed later, which keeps the device alive for this one. After
// culling and sorting, the single material, its pass and the sorted entries are kept for the
// device benchmarks.
struct InstancedBench
{
    Camera* camera = nullptr;
    std::unique_ptr<CullResults> results;
    RenderLoopHolder holder;
    const SharedMaterialData* material = nullptr;
    ShaderPass* pass = nullptr;
    std::vector<BatchInstanceData> entries;

    InstancedBench()
    {
        // Builds the first scene if no benchmark has done so yet. The instancing query that
        // follows comes after a device is known to exist.
        if (!Bench().Ready())
            return;
        if (!IsInstancingSupported())
            return;
        Shader* shader = glesbench::LoadShader(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Unlit-Color.shader");
        if (shader == nullptr)
            return;
        Material* instanced = Material::CreateMaterial(shader, 0);
        // Instancing is switched on in the material before any renderer uses it.
        instanced->SetEnableInstancing(true);
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[4] = {{-0.02f, -0.02f, 0}, {0.02f, -0.02f, 0}, {0.02f, 0.02f, 0}, {-0.02f, 0.02f, 0}};
        mesh->SetVertices(positions, 4);
        // Two triangles that share the diagonal from corner 0 to corner 2, both with the same
        // winding.
        const uint32_t quad[6] = {0, 2, 1, 0, 3, 2};
        mesh->SetIndices(quad, 6, 0, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        for (int i = 0; i < kInstancedCount; ++i)
        {
            GameObject& go =
                CreateGameObject("Instanced", "Transform", "MeshRenderer", static_cast<const char*>(nullptr));
            go.SetLayer(kInstancedLayer);
            // Forty columns and 25 rows in one plane. Object 57 has column 17 and row 1, so x =
            // 0.85 - 1 = -0.15 and y = 0.08 - 1 = -0.92.
            go.GetTransformPtr()->SetPosition(Vector3f(float(i % 40) * 0.05f - 1.0f, float(i / 40) * 0.08f - 1.0f, 0));
            MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
            renderer.SetMeshID(mesh->GetInstanceID());
            renderer.SetMaterial(instanced->GetInstanceID(), 0);
            // Dividing by 39 and 24, the highest column and row, spreads red and green over 0 to
            // 1, so no two objects share a colour. Object 57 gets 17 / 39 = 0.44 and 1 / 24 =
            // 0.04.
            const float color[4] = {float(i % 40) / 39.0f, float(i / 40) / 24.0f, 0.5f, 1.0f};
            // Each renderer gets a block of its own. With one shared block, a later colour would
            // overwrite the earlier ones.
            ShaderPropertySheet* block = ShaderPropertySheet::Create(kMemTempAlloc);
            block->SetVector(GetPropertyID("_Color"), color);
            renderer.SetCustomProperties(block);
            // Gives up the reference held by this function, after the renderer has received the
            // block. The pointer is not used again.
            block->Release();
        }
        GameObject& eye = CreateGameObject("InstancedCamera", "Transform", static_cast<const char*>(nullptr));
        eye.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        camera = static_cast<Camera*>(AddComponent(eye, TypeOf<Camera>(), nullptr, nullptr));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.2f);
        camera->SetClearFlags(Camera::kSolidColor);
        // Leaves out the 2,000 triangles of the first scene, for which no layer was set. If they
        // were visible too, the entry count would not match and Ready would fail.
        camera->SetCullingMask(1u << kInstancedLayer);
        GetRendererScene().ApplyPendingChanges();
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());

        results = std::make_unique<CullResults>();
        camera->Cull(*results);
        CreateRenderLoopContext(*camera, results->PrepareForRendering(), holder);
        SetupRenderLoopSorting(holder, false);
        BuildRenderObjectLists(*holder.context, *results);
        ForwardShaderRenderLoop* loop =
            PrepareForwardShaderRenderLoop(*holder.context, holder.context->opaqueObjects, *results, true, false);
        // As in the first scene, the items are read only after the sort job has finished.
        CompleteFence(loop->sortFence);
        const RenderNodeQueue& queue = *holder.context->queue;
        for (const ForwardPassItem& item : loop->passItems)
        {
            const RenderObjectEntry& entry = loop->entries[size_t(item.entryIndex)];
            // Material and pass are overwritten by each item. That works because all objects share
            // one material, so the last value stands for the whole list.
            material = queue.GetNode(entry.nodeIndex).materials[entry.GetMaterialIndex()].sharedMaterialData;
            pass = item.pass;
            BatchInstanceData record = {};
            record.nodeIndex = entry.nodeIndex;
            record.subMeshIndex = entry.subMeshIndex;
            entries.push_back(record);
        }
        // The entries hold indices copied from the loop, so they stay usable after it is released.
        loop->Release();
    }

    // The context is null after an early return, and the count shows that each object gave one
    // draw.
    bool Ready() const { return holder.context != nullptr && entries.size() == size_t(kInstancedCount); }
};

// Built on first use, which also brings up the first scene if needed.
InstancedBench& Instanced()
{
    static InstancedBench s_Bench;
    return s_Bench;
}

void InstancedLoopNodes(benchmark::State& state)
{
    InstancedBench& bench = Instanced();
    if (!bench.Ready())
        return state.SkipWithError("no instancing scene");
    RenderLoopContext& context = *Opaque(bench.holder.context);
    GfxDevice& device = *Bench().device;
    int32_t draws = 0;
    for (auto _ : state)
    {
        // Taken before the loop draws, so the difference covers one iteration, with whatever draw
        // calls the loop itself makes. A figure far below 1,000 shows that instancing took effect.
        const int32_t before = device.GetFrameStats().GetDrawStats().drawCalls;
        DoForwardShaderRenderLoop(context, context.opaqueObjects, *bench.results, true, false, true, 0);
        draws = device.GetFrameStats().GetDrawStats().drawCalls - before;
    }
    state.counters["draws"] = double(draws);
    state.SetItemsProcessed(state.iterations() * kInstancedCount);
}

void InstancedDeviceDraws(benchmark::State& state)
{
    InstancedBench& bench = Instanced();
    if (!bench.Ready())
        return state.SkipWithError("no instancing scene");
    const RenderNodeQueue& queue = *bench.holder.context->queue;
    ShaderPassContext& passContext = GetGlobalPassContext();
    GfxDevice& device = *Bench().device;
    // Argument 1: the fills as jobs, as with a render thread (this device still waits for each at once).
    const int32_t mode = GetGfxThreadingMode();
    // The mode is global, so the old value is read beforehand and put back after the loop.
    // Otherwise the benchmarks that run later would be measured in threaded mode.
    if (state.range(0) != 0)
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
    for (auto _ : state)
    {
        bench.camera->ClearWithSkybox(false);
        // A new batcher for each iteration, so its set-up cost is part of the measured time and no
        // draws carry over.
        DrawBatcher batcher(device, queue, false, true, false);
        // Called once per iteration, since all entries share one material and pass.
        batcher.PreparePass(passContext, *bench.material, nullptr, *bench.pass, kRenderNodeInstancing, false);
        for (const BatchInstanceData& entry : *Opaque(&bench.entries))
            batcher.AddDraw(entry.nodeIndex, entry.subMeshIndex);
        // Submits what AddDraw has gathered. Without it, the last batch would still be waiting
        // when the iteration ends.
        batcher.Flush(kFlushOther);
    }
    SetGfxThreadingMode(mode);
    state.SetItemsProcessed(state.iterations() * kInstancedCount);
}

void OneByOneDeviceDraws(benchmark::State& state)
{
    InstancedBench& bench = Instanced();
    if (!bench.Ready())
        return state.SkipWithError("no instancing scene");
    const RenderNodeQueue& queue = *bench.holder.context->queue;
    ShaderPassContext& passContext = GetGlobalPassContext();
    GfxDevice& device = *Bench().device;
    for (auto _ : state)
    {
        bench.camera->ClearWithSkybox(false);
        // The plain variant: one program, each node's matrix and colour set before its own draw.
        const int32_t channels = ShaderPass::ApplyWithMaterialData(*bench.material, passContext, *bench.pass, nullptr);
        // Nothing is gathered here, so 1,000 entries mean 1,000 node draws. The loop sets the
        // matrix itself; the colour from the property block has to arrive through node.draw.
        for (const BatchInstanceData& entry : *Opaque(&bench.entries))
        {
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            device.SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            node.draw(queue, entry.nodeIndex, uint32_t(channels), entry.subMeshIndex);
        }
    }
    state.SetItemsProcessed(state.iterations() * kInstancedCount);
}
} // namespace forwardbench
} // namespace

// Wall time is used since the sort and graphics jobs may run on other threads, which the benchmark
// thread's CPU time would not include.
BENCHMARK(forwardbench::BatchedDeviceDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(forwardbench::DirectDeviceDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(forwardbench::ForwardLoopOpaqueNodes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(forwardbench::OneByOneDeviceDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each argument becomes part of the name, before the time suffix:
// "InstancedDeviceDraws/0/real_time" and "InstancedDeviceDraws/1/real_time".
BENCHMARK(forwardbench::InstancedDeviceDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(forwardbench::InstancedLoopNodes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The names have to match the registered ones exactly, including argument and suffix, and the work
// entries have to match the counter names set in the benchmarks. One pair compares the batcher
// with itself, with fills as jobs against fills on the drawing thread.
ZORVA_BENCHMARK_MAIN(
        .pairs = {{"forwardbench::DirectDeviceDraws/real_time", "forwardbench::ForwardLoopOpaqueNodes/real_time"},
                  {"forwardbench::DirectDeviceDraws/real_time", "forwardbench::BatchedDeviceDraws/real_time"},
                  {"forwardbench::OneByOneDeviceDraws/real_time", "forwardbench::InstancedDeviceDraws/0/real_time"},
                  {"forwardbench::InstancedDeviceDraws/1/real_time", "forwardbench::InstancedDeviceDraws/0/real_time"},
                  {"forwardbench::OneByOneDeviceDraws/real_time", "forwardbench::InstancedLoopNodes/real_time"}},
        .same = {"items"}, .work = {"draws", "dynamicBatches"})
