// 2,000 sprite renderers of one sprite and material on Mesa's llvmpipe, drawn from the camera's render-node
// queue as one batched run (world-space vertices written by geometry jobs into the dynamic buffers), against
// the same nodes drawn one by one through the single-sprite draw (local-space vertices, one draw each); and the
// whole way, the queue's nodes prepared by the sprite fills in jobs and drawn batched, against the same nodes
// prepared on the main thread (each renderer asked for its node) and drawn one by one.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchmarkMain.h"
#include "bench/GLESBenchDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
namespace spritebench
{
// Sets the size of the scene, the number of nodes that must come out of it and the items counted
// per iteration. The grid below lays it out as 40 rows of 50.
constexpr int kRendererCount = 2000;

// The scene shared by all four benchmarks, built once in the constructor. The two draw-only cases
// reuse the queue held by `holder`; the two prepare-and-draw cases take only the renderer list in
// `culling` and fill a queue of their own.
struct SpriteBench
{
    glesbench::BenchDevice gles;
    GfxDeviceGLES* device = nullptr;
    Camera* camera = nullptr;
    Material* material = nullptr;
    std::unique_ptr<CullResults> results;
    RenderLoopHolder holder;
    std::vector<BatchInstanceData> instances;
    renderertest::TestCulling culling;

    SpriteBench()
    {
        // A constructor has no result to return, so each early exit here leaves `instances` empty,
        // and Ready() then reports the failure.
        if (!gles.Start(false))
            return;
        device = gles.device;
        SpriteRenderer::OnGfxDeviceInitialized();

        Shader* shader =
            glesbench::LoadShader(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Internal-GUITexture.shader");
        if (shader == nullptr)
            return;
        material = Material::CreateMaterial(shader, 0);
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        if (!texture->InitTexture(8, 8, 4, 0))
            return;
        // One texel for each place of the 8 x 8 texture, 64 in all.
        std::vector<ColorRGBA32> texels(64, ColorRGBA32(255, 128, 0, 255));
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        texture->UploadTexture();
        Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 100, 0,
                                              Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
        if (sprite == nullptr)
            return;
        for (int i = 0; i < kRendererCount; ++i)
        {
            GameObject& go =
                CreateGameObject("Sprite", "Transform", "SpriteRenderer", static_cast<const char*>(nullptr));
            // Column is i % 50 and row is i / 50. For i = 123 that is column 23 and row 2, so x =
            // -0.08 and y = -0.9. The last sprite lands at x = 0.96, y = 0.95. Moving the grid out
            // of the camera's view would cost nodes and make Ready() fail.
            go.GetTransformPtr()->SetPosition(Vector3f(float(i % 50) * 0.04f - 1.0f, float(i / 50) * 0.05f - 1.0f, 0));
            SpriteRenderer& renderer = *go.QueryComponent<SpriteRenderer>();
            renderer.SetMaterial(material->GetInstanceID(), 0);
            renderer.SetSprite(sprite->GetInstanceID());
            // Even sprites are flipped, so neighbours in the run differ in more than position.
            renderer.SetFlipX(i % 2 == 0);
            // Also listed by hand, so that PrepareAndDraw can build queues without a camera cull
            // in the timed loop.
            culling.Add(kSceneRangeDynamic, renderer);
        }
        GameObject& eye = CreateGameObject("Camera", "Transform", static_cast<const char*>(nullptr));
        eye.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        camera = static_cast<Camera*>(AddComponent(eye, TypeOf<Camera>(), nullptr, nullptr));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.2f);
        camera->SetClearFlags(Camera::kSolidColor);
        // The order matters: the scene takes in the new renderers first, then they are updated,
        // and only then does the camera cull them.
        GetRendererScene().ApplyPendingChanges();
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());

        results = std::make_unique<CullResults>();
        camera->Cull(*results);
        CreateRenderLoopContext(*camera, results->PrepareForRendering(), holder);
        const RenderNodeQueue& queue = *holder.context->queue;
        // Instance i simply names node i. The list holds no pointer into this queue, so
        // PrepareAndDraw can use it with another queue of the same node count.
        for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
            instances.push_back(BatchInstanceData{uint32_t(i), 0, {}});
    }

    // The count check also catches a scene that was built but lost some renderers to culling.
    bool Ready() const { return holder.context != nullptr && instances.size() == size_t(kRendererCount); }

    // Clears the target and binds the material's first pass, once per iteration in every case, so
    // both sides of a pair bear the same cost. The draws need the returned channels.
    uint32_t ApplyPass()
    {
        camera->ClearWithSkybox(false);
        return uint32_t(material->SetPass(0, GetGlobalPassContext(), material->GetShader()->GetActiveSubShaderIndex()));
    }
};

SpriteBench& Bench()
{
    // Built on the first call, so the set-up stays outside the timed loops and later runs reuse
    // the scene.
    static SpriteBench s_Bench;
    return s_Bench;
}

void SpritesOneByOne(benchmark::State& state)
{
    SpriteBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES scene");
    const RenderNodeQueue& queue = *bench.holder.context->queue;
    for (auto _ : state)
    {
        const uint32_t channels = bench.ApplyPass();
        for (const BatchInstanceData& instance : *Opaque(&bench.instances))
        {
            const RenderNode& node = queue.GetNode(instance.nodeIndex);
            // The vertices are in local space, so each draw needs its own node's matrix set first;
            // otherwise it would be placed by the one before.
            bench.device->SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            DrawSpriteNode(queue, instance.nodeIndex, channels, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void SpritesBatched(benchmark::State& state)
{
    SpriteBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES scene");
    const RenderNodeQueue& queue = *bench.holder.context->queue;
    for (auto _ : state)
    {
        const uint32_t channels = bench.ApplyPass();
        const std::vector<BatchInstanceData>& instances = *Opaque(&bench.instances);
        // No world matrix is set per node here, because the vertices are already written in world
        // space.
        DrawSpriteNodesBatched(queue, RenderNodeBatch{instances.data(), instances.size(), nullptr}, channels);
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

// One frame's nodes built and drawn: by the sprite fills in jobs and batched, or each renderer asked on the
// main thread (the fills of a type without callbacks) and drawn one by one.
void PrepareAndDraw(benchmark::State& state, bool inJobs)
{
    SpriteBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES scene");
    // Must come before Build, which fills the nodes by whichever way is registered at that time.
    RegisterSpriteRenderNodeCallbacks(inJobs);
    const RenderNodeQueueSources sources = bench.culling.Sources();
    RenderNodeQueue queue(kMemRenderer);
    for (auto _ : state)
    {
        queue.Build(sources, 0);
        const uint32_t channels = bench.ApplyPass();
        const std::vector<BatchInstanceData>& instances = *Opaque(&bench.instances);
        // The instances index nodes 0 to 1999, so a shorter queue must be caught before either
        // draw reads it.
        if (queue.GetNodeCount() != kRendererCount)
            return state.SkipWithError("not every renderer got a node");
        if (inJobs)
            DrawSpriteNodesBatched(queue, RenderNodeBatch{instances.data(), instances.size(), nullptr}, channels);
        else
            for (const BatchInstanceData& instance : instances)
            {
                const RenderNode& node = queue.GetNode(instance.nodeIndex);
                bench.device->SetWorldMatrixAndType(node.transformInfo.worldMatrix,
                                                    node.transformInfo.transformType);
                DrawSpriteNode(queue, instance.nodeIndex, channels, 0);
            }
        // Empties the queue for the next Build; this is inside the timed loop, so both ways pay
        // for it.
        queue.Clear(true);
    }
    RegisterSpriteRenderNodeCallbacks(true);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void PreparedOnTheMainThreadDrawnOneByOne(benchmark::State& state)
{
    PrepareAndDraw(state, false);
}

void PreparedInJobsDrawnBatched(benchmark::State& state)
{
    PrepareAndDraw(state, true);
}
} // namespace spritebench
} // namespace

// Real time is measured because jobs work on other threads, which the main thread's CPU time would
// miss. UseRealTime also adds "/real_time" to the reported name.
BENCHMARK(spritebench::SpritesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(spritebench::SpritesBatched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(spritebench::PreparedOnTheMainThreadDrawnOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(spritebench::PreparedInJobsDrawnBatched)->Unit(benchmark::kMillisecond)->UseRealTime();

// The names must match the reported ones exactly, with the namespace and the "/real_time" ending.
// In each pair the one-by-one baseline comes first.
ZORVA_BENCHMARK_MAIN(.pairs = {{"spritebench::SpritesOneByOne/real_time", "spritebench::SpritesBatched/real_time"},
                               {"spritebench::PreparedOnTheMainThreadDrawnOneByOne/real_time",
                                "spritebench::PreparedInJobsDrawnBatched/real_time"}},
                     .same = {"items"})
