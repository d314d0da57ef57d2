// The G-buffer pass of deferred shading over 2,000 lit mesh renderers with four materials on Mesa's llvmpipe:
// targets cleared and bound, then the graphics job with the draw batcher, its per-object caches and the
// stencil reference of each object. Against it, the same objects in the same sorted order drawn straight to the
// device into the same targets: the deferred pass applied when the material changes, the stencil set, the
// world matrix set and the mesh node drawn, one by one.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchmarkMain.h"
#include "bench/GLESBenchDevice.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace gbufferbench
{
// The count is used three times: to build the grid, in Ready's check that no object was lost, and
// as the items per iteration. The grid has 50 columns, so 2,000 objects fill 40 rows; a larger
// count adds rows upwards and may push objects out of the camera's view.
constexpr int kRendererCount = 2000;
constexpr int kMaterialCount = 4;

// The scene, the sorted loop and the target surfaces shared by both benchmarks, built once by the
// constructor. An early return there leaves loop null, which Ready reports. The device member is
// declared first, so it is destroyed last, after the camera stack scope, the render loop holder
// and the cull results.
struct GBufferBench
{
    glesbench::BenchDevice gles;
    Camera* camera = nullptr;
    std::unique_ptr<CullResults> results;
    RenderLoopHolder holder;
    std::unique_ptr<CameraStackScope> stack;
    DeferredRenderLoop* loop = nullptr;
    // The loop keeps a pointer to this array, so it has to live as long as the loop is used. Ready
    // wants it empty: an object left here would be drawn by neither side of the comparison in the
    // same way.
    dynamic_array<RenderObjectEntry> leftovers{kMemTempJobAlloc};
    RenderTexture* target = nullptr;
    RenderTexture* gbuffer[4] = {};
    RenderSurfaceBase* colors[4] = {};

    GBufferBench()
    {
        if (!gles.Start(true))
            return;
        InitializeRenderBufferManager();
        // The device set-up's decision; deferred passes are kept only where it holds.
        GraphicsCaps& caps = GetGraphicsCaps();
        // Both flags get the same answer: depth textures and at least four simultaneous colour
        // targets, since the pass writes four. This has to be set before the shader is loaded
        // below, because the flags decide whether its deferred passes survive.
        caps.supportsDeferredLighting = caps.supportsDeferredShading = caps.hasDepthTextures && caps.maxMRTs >= 4;
        Shader* shader =
            glesbench::LoadShader(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Lit-Diffuse.shader");
        // Leaving here keeps loop null, so both benchmarks are skipped with an error and no
        // half-built scene is drawn.
        if (shader == nullptr || !caps.supportsDeferredShading)
            return;
        Material* materials[kMaterialCount];
        for (int m = 0; m < kMaterialCount; ++m)
        {
            materials[m] = Material::CreateMaterial(shader, 0);
            // Red steps through 0, 0.25, 0.5 and 0.75, so the four materials hold different values
            // and a material change is a real change of state.
            materials[m]->SetColor(GetPropertyID("_Color"), ColorRGBAf(0.25f * float(m), 0.5f, 1, 1));
        }
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[3] = {{-0.05f, -0.05f, 0}, {0.05f, -0.05f, 0}, {0, 0.05f, 0}};
        // The normals point down the negative z axis, towards the camera placed at z = -10.
        const Vector3f normals[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        mesh->SetVertices(positions, 3);
        mesh->SetNormals(normals, 3);
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        // The bounds come from the positions, so this follows SetVertices. Culling works from
        // bounds, and a wrong box could drop objects that Ready counts on.
        mesh->RecalculateBounds();
        for (int i = 0; i < kRendererCount; ++i)
        {
            GameObject& go =
                CreateGameObject("Renderer", "Transform", "MeshRenderer", static_cast<const char*>(nullptr));
            // Integer division and remainder lay out the grid. Object 57 is in column 7 and row 1,
            // at x = 7 * 0.04 - 1 = -0.72 and y = 0.05 - 1 = -0.95, with depth 57 % 7 = 1.
            go.GetTransformPtr()->SetPosition(
                Vector3f(float(i % 50) * 0.04f - 1.0f, float(i / 50) * 0.05f - 1.0f, float(i % 7)));
            MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
            renderer.SetMeshID(mesh->GetInstanceID());
            // Materials alternate from object to object, 500 objects each, so creation order would
            // change the material at every draw. Any grouping has to come from the sort.
            renderer.SetMaterial(materials[i % kMaterialCount]->GetInstanceID(), 0);
        }
        target = CreateObjectFromCode<RenderTexture>();
        RenderTextureDesc desc;
        // At 64 by 64 each triangle covers a few pixels at most, so the time goes mainly to the
        // work per object and not to filling.
        desc.width = desc.height = 64;
        desc.flags = kRenderTextureAllowVerticalFlip;
        target->SetRenderTextureDesc(desc);
        target->Create();
        GameObject& eye = CreateGameObject("Camera", "Transform", static_cast<const char*>(nullptr));
        eye.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        camera = static_cast<Camera*>(AddComponent(eye, TypeOf<Camera>(), nullptr, nullptr));
        // Taken as degrees, 20 gives a half-height of 10 * tan(10) = 1.76 at the nearest objects,
        // 10 units away. The grid spans about -1.05 to 1.01, so it fits. A narrower angle would
        // cull objects and make Ready fail.
        camera->SetFieldOfView(20);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetTargetTexture(target);
        camera->SetRenderingPath(3);
        // The new renderers are entered into the scene and updated before Cull below, so that they
        // can be part of the visible set.
        GetRendererScene().ApplyPendingChanges();
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());

        // The scope is a member and not a local, so the camera stays on the stack during the
        // benchmark loops too, long after the constructor has returned.
        stack = std::make_unique<CameraStackScope>(*camera);
        results = std::make_unique<CullResults>();
        camera->Cull(*results);
        // The steps build on each other: the cull results feed the context, the sorting is set up
        // on the holder, and the object lists are then built into that context. The 3 is the value
        // given to SetRenderingPath above; change them together.
        CreateRenderLoopContext(*camera, results->PrepareForRendering(3), holder);
        SetupRenderLoopSorting(holder, false);
        BuildRenderObjectLists(*holder.context, *results);
        // The loop as the deferred path prepares it: sorted and split, every object deferred.
        loop = SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<DeferredRenderLoop>(kMemTempJobAlloc);
        loop->context = holder.context;
        loop->leftovers = &leftovers;
        loop->objects = holder.context->opaqueObjects;
        const float infinity = std::numeric_limits<float>::infinity();
        // An inverted box stands for empty: minimum at plus infinity, maximum at minus infinity.
        // Growing it by a point at x = 2 gives min(inf, 2) = 2 and max(-inf, 2) = 2, so the first
        // point needs no special case.
        loop->receiverMin = Vector3f(infinity, infinity, infinity);
        loop->receiverMax = Vector3f(-infinity, -infinity, -infinity);
        const RenderNodeQueue& nodes = *holder.context->queue;
        // A stable sort leaves objects that compare equal in list order, so the sequence is
        // repeatable. The baseline walks this same array, which gives both sides one draw order.
        std::stable_sort(loop->objects.begin(), loop->objects.end(),
                         [&nodes](const RenderObjectEntry& a, const RenderObjectEntry& b)
                         { return DeferredObjectLess(true, nodes, a, b); });
        PrepareDeferredObjects(*loop);
        // One pass makes the stack's targets, which the baseline binds.
        DeferredGBuffer first = Targets();
        // The targets are read out of the struct after this call, so the pass has to run once
        // before the loop below can pick them up.
        RenderGBuffer(*loop, first);
        for (int i = 0; i < 4; ++i)
        {
            gbuffer[i] = first.targets[i];
            // A target that was not made gives a null surface here. Ready tests the last of the
            // four.
            colors[i] = gbuffer[i] != nullptr ? gbuffer[i]->GetColorSurface() : nullptr;
        }
    }

    // The null test on loop comes first because the later tests read through it. The size test
    // catches objects lost to culling or moved out of the list.
    bool Ready() const
    {
        return loop != nullptr && leftovers.empty() && loop->objects.size() == size_t(kRendererCount) &&
               colors[3] != nullptr;
    }
    // Builds a fresh description for each pass with just the camera target and its depth surface
    // filled in. It reads target, so it may be called only once the render texture exists.
    DeferredGBuffer Targets() const
    {
        DeferredGBuffer gbuffer;
        gbuffer.cameraTarget = target;
        gbuffer.depth = target->GetDepthSurface();
        return gbuffer;
    }
};

// The static local is built on the first call, which both benchmarks make before their timed
// loops, so scene set-up is never measured.
GBufferBench& Bench()
{
    static GBufferBench s_Bench;
    return s_Bench;
}

void GBufferPassGraphicsJobs(benchmark::State& state)
{
    GBufferBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES deferred scene");
    for (auto _ : state)
    {
        DeferredGBuffer gbuffer = bench.Targets();
        RenderGBuffer(*Opaque(bench.loop), gbuffer);
    }
    // Both benchmarks count 2,000 items per iteration, which keeps their item figures comparable.
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void DirectGBufferDraws(benchmark::State& state)
{
    GBufferBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES deferred scene");
    GfxDevice& device = *bench.gles.device;
    ShaderPassContext& passContext = GetGlobalPassContext();
    const RenderNodeQueue& queue = *bench.holder.context->queue;
    GfxStencilState stencilDesc = {};
    stencilDesc.enabled = 1;
    stencilDesc.readMask = 0xFF;
    // 0xCF is 1100 1111 in binary, so bits 4 and 5 of the stencil are left unwritten, while the
    // read mask above covers all eight bits.
    stencilDesc.writeMask = 0xCF;
    stencilDesc.frontFunction = stencilDesc.backFunction = 8;
    stencilDesc.frontPassOp = stencilDesc.backPassOp = 2;
    // The state object is made once outside the timing. Inside the loop just the reference value
    // changes.
    DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);
    for (auto _ : state)
    {
        // The same targets bound and cleared, then every object alone.
        RenderTexture::SetActive(4, bench.colors, bench.target->GetDepthSurface(), bench.gbuffer[0], 0, -1, 0, 0);
        // The clear acts on the targets bound just before it. Without it, depth and stencil from
        // the previous iteration would still be there to influence the tests.
        GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, passContext);
        device.SetViewMatrix(bench.holder.context->worldToCamera);
        // Starting from null in each iteration forces the first object to apply its material,
        // which also replaces the -1 in channels before any draw uses it.
        const SharedMaterialData* applied = nullptr;
        int32_t channels = -1;
        for (const RenderObjectEntry& entry : *Opaque(&bench.loop->objects))
        {
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            const SharedMaterialData* material = node.materials[entry.GetMaterialIndex()].sharedMaterialData;
            const SubShader& subShader = entry.shader->GetShaderImpl()->GetSubShader(entry.subShaderIndex);
            for (int32_t i = 0; i < subShader.GetPassCount(); ++i)
            {
                ShaderPass& pass = *subShader.GetPass(i);
                // A sub-shader can hold passes for other paths; they are stepped over, so an
                // object is drawn with its deferred pass alone.
                if (pass.GetPassType() != kPassDeferred)
                    continue;
                // The last applied material is the whole cache key, so this relies on a sub-shader
                // having a single deferred pass.
                if (material != applied)
                {
                    channels = ShaderPass::ApplyWithMaterialData(*material, passContext, pass, nullptr);
                    applied = material;
                }
                // The reference is worked out from the node and the light layers, so it can differ
                // between objects of one material and is set outside the material check.
                device.SetStencilState(stencil, int32_t(GetDeferredStencilReference(node, bench.loop->lightLayers)));
                device.SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
                node.draw(queue, entry.nodeIndex, uint32_t(channels), entry.subMeshIndex);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
} // namespace gbufferbench
} // namespace

// Wall time is used because graphics jobs can run on other threads, whose work the benchmark
// thread's CPU time would miss.
BENCHMARK(gbufferbench::DirectGBufferDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(gbufferbench::GBufferPassGraphicsJobs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The names must match the registered ones in full, with the namespace and the "/real_time" suffix
// that UseRealTime adds.
ZORVA_BENCHMARK_MAIN(.pairs = {{"gbufferbench::DirectGBufferDraws/real_time",
                                "gbufferbench::GBufferPassGraphicsJobs/real_time"}},
                     .same = {"items"})
