/*
 * Takes one camera from its culled render nodes to a drawn picture. CreateRenderLoopContext puts a
 * reference-counted context in a holder, DoRenderLoop works on it and ReleaseRenderLoopContext
 * gives it up. DoRenderLoop first fixes the sorting settings, then builds an opaque and a
 * transparent list from the node queue, and draws the opaque one by the deferred, pre-pass or
 * forward loop. Skybox, motion vectors, halos and opaque image effects follow, then the
 * transparent list. The deferred and pre-pass loops also hand back objects they cannot draw, which
 * go through the forward loop and can be added to the depth-normals texture.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementPass.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
ProfilerMarker s_OpaqueGeometryMarker(kProfilerCategoryRender, "Render.OpaqueGeometry");
ProfilerMarker s_TransparentGeometryMarker(kProfilerCategoryRender, "Render.TransparentGeometry");
ProfilerMarker s_MotionVectorsMarker(kProfilerCategoryRender, "Render.MotionVectors");
ProfilerMarker s_ForwardIntoDepthMarker(kProfilerCategoryRender, "RenderDeferred.ForwardObjectsIntoDepth");
ProfilerMarker s_ForwardIntoDepthNormalsMarker(kProfilerCategoryRender,
                                               "RenderDeferred.ForwardObjectsIntoDepthNormals");

// Twenty set bits, all that remains of a 32-bit sorting group word after its shift by 12.
constexpr uint32_t kNoSortingGroup = 0xFFFFF;
// Queue 2500 still counts as opaque, 2501 as transparent.
constexpr int32_t kOpaqueQueueLast = 2500;

// The replacement shader's sub-shader whose replacement tag matches the material shader's; -1 when none.
uint32_t SlotSheetHash(const RenderNode& node, int32_t slot)
{
    // With a property array each slot has its own hash, so the slot must be below the node's
    // material count. Otherwise all slots share the node's one hash.
    if (node.HasCustomPropertyArray())
        return static_cast<const RenderNodeCustomProperties*>(node.customProperties)[slot].hash;
    return node.customPropertyHash & ~1u;
}
} // namespace

// Picks the sub-shader an object draws with, or -1 when there is none, and BuildRenderObjectLists
// then drops the slot. Without a replacement shader it is the object's own active sub-shader; a
// replacement without a tag gives its first one. With a tag, the material's override wins over its
// shader's value, and that value is looked up in the replacement: under "RenderType", an object
// tagged "Opaque" gets the replacement's sub-shader tagged "Opaque".
int32_t FindReplacementSubShader(Shader* materialShader, const ReplacementPair& replacement,
                                 const SharedMaterialData& material)
{
    const ShaderImpl* own = materialShader != nullptr ? materialShader->GetShaderImpl() : nullptr;
    if (replacement.shader == nullptr)
        return own != nullptr ? own->GetActiveSubShaderIndex() : -1;
    if (!replacement.tag.IsValid())
        return replacement.shader->GetShaderImpl() != nullptr &&
                       replacement.shader->GetShaderImpl()->GetSubShaderCount() > 0
                   ? 0
                   : -1;
    ShaderTagID value = material.FindTagOverride(replacement.tag);
    if (!value.IsValid() && own != nullptr)
        value = own->FindTagValue(replacement.tag, true);
    if (!value.IsValid())
        return -1;
    return replacement.shader->FindSubShaderWithTag(replacement.tag, value);
}

// fetch_sub returns the count before the decrement, so 1 marks the last owner: from 2 the call
// just leaves 1 behind. The acquire-release order lets the thread that deletes the context see
// what the other owners wrote before they let go.
void RenderLoopContext::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (preparedRenderData != nullptr)
        preparedRenderData->Release();
    const MemLabelId label = memLabel;
    RenderLoopContext* self = this;
    ZORVA_DELETE(self, label);
}

void CreateRenderLoopContext(Camera& camera, PreparedRenderData& data, RenderLoopHolder& holder)
{
    RenderLoopContext* context = ZORVA_NEW(RenderLoopContext, kMemTempJobAlloc)(kMemTempJobAlloc);
    context->camera = &camera;
    context->holder = &holder;
    // This reference is what RenderLoopContext::Release gives back. It also keeps the queue
    // pointer below valid, since the queue is part of the prepared data.
    data.AddRef();
    context->preparedRenderData = &data;
    context->queue = &data.renderNodeQueue;
    if (RenderManager* manager = GetRenderManagerPtr())
        if (CameraStackRenderingState* stack = manager->GetCurrentCameraStack())
            context->stackTargetType = stack->GetTargetType();
    holder.context = context;
    holder.camera = &camera;
}

void ReleaseRenderLoopContext(RenderLoopHolder& holder)
{
    // The grab textures go back to the pool after the camera.
    if (holder.context != nullptr)
    {
        // Cleared while the context still exists, because Release may delete it. With the pointer
        // set to null afterwards, a second call does nothing.
        holder.context->grabPasses.Clear();
        GrabPasses::ReleaseTemporaries();
        holder.context->Release();
    }
    holder.context = nullptr;
}

// Must run before BuildRenderObjectLists, whose distances are computed from the view matrix,
// position, axis and mode stored here.
void SetupRenderLoopSorting(RenderLoopHolder& holder, bool hasReplacementShader)
{
    RenderLoopContext& context = *holder.context;
    Camera& camera = *context.camera;
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    context.cameraPosition = Vector3f(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    context.cameraPixelRect = camera.GetScreenViewportRect();
    context.cameraType = camera.GetCameraType();
    int32_t mode = camera.GetTransparencySortMode();
    context.sortAxis = camera.GetTransparencySortAxis();
    // Mode 0 leaves the choice to the projection: view depth (2) for an orthographic camera, true
    // distance (1) for a perspective one. A mode set on the camera is kept.
    if (mode == 0)
        mode = camera.GetOrthographic() ? 2 : 1;
    context.sortMode = mode;
    context.hasReplacementShader = hasReplacementShader;
}

// Gives a sort value that falls as an object gets farther away, together with its view-space z. A
// positive fudge makes an object count as farther: in mode 2, a z of -10 with a fudge of 2 gives
// -12. Mode 3 measures along the sort axis: with the axis (0, 1, 0), a point at height 3 and a
// fudge of 1 give -4.
RenderObjectDistance ComputeRenderObjectDistance(const RenderLoopContext& context, const Vector3f& point,
                                                 float sortingFudge)
{
    const Matrix4x4f& view = context.worldToCamera;
    const float z = view.Get(2, 0) * point.x + view.Get(2, 1) * point.y + view.Get(2, 2) * point.z + view.Get(2, 3);
    float distance;
    switch (context.sortMode)
    {
    case 2:
        distance = z - sortingFudge;
        break;
    case 3:
        distance = -(Dot(context.sortAxis, point) + sortingFudge);
        break;
    default:
    {
        const float d2 = SqrMagnitude(point - context.cameraPosition);
        // The squared distance keeps the order and needs no root, but a fudge has to be added to
        // the real distance: at 10 units a fudge of 2 gives -144 in place of -100. A fudge of -15
        // makes h -5, and the sign factor turns the result into 25, ahead of an unbiased object at
        // the camera itself (0); plain squaring would give -25, as if it were 5 units away.
        if (sortingFudge == 0)
            distance = -d2;
        else
        {
            const float h = std::sqrt(d2) + sortingFudge;
            distance = -(h * h * (h < 0 ? -1.0f : 1.0f));
        }
        break;
    }
    }
    return {distance, z};
}

// Makes one entry per material slot that has a usable shader, in node order, so a node with three
// materials can give three entries. Slots go to a list by their own queue, so one node can appear
// in both.
void BuildRenderObjectLists(RenderLoopContext& context, const CullResults& results)
{
    const RenderNodeQueue& queue = *context.queue;
    const PreparedRenderData& data = *context.preparedRenderData;
    Shader* replacement = results.replacementShader;
    const ShaderImpl* replacementImpl = replacement != nullptr ? replacement->GetShaderImpl() : nullptr;
    context.opaqueObjects.clear();
    context.transparentObjects.clear();
    for (int32_t n = 0; n < queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = queue.GetNode(uint32_t(n));
        // Nodes with bits 6 and 7 both set (0xC0) go into neither list; one of the two bits alone
        // does not exclude a node.
        if (((node.rendererData.flags >> 6) & 3u) == 3u)
            continue;
        AABB bounds = node.transformInfo.worldAABB;
        uint32_t sortingKey = node.rendererData.sortingKey;
        // A word of 0x00005003 gives group 5. Members of a group take its bounds and key in place
        // of their own, so that they are measured from one common center; an index outside the
        // table falls back to the node's own values.
        const uint32_t group = node.rendererData.sortingGroupWord >> 12;
        if (group != kNoSortingGroup && group < data.sortingGroups.size())
        {
            bounds = data.sortingGroups[group].bounds;
            sortingKey = data.sortingGroups[group].sortingKey;
        }
        const RenderObjectDistance distance =
            ComputeRenderObjectDistance(context, bounds.m_Center, node.sortingDistanceBias);
        const StaticBatchInfo& batch = node.rendererData.staticBatchInfo;
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const RenderNodeMaterial& material = node.materials[slot];
            const SharedMaterialData* shared = material.sharedMaterialData;
            Shader* shader = shared != nullptr ? shared->m_Shader : nullptr;
            if (shader == nullptr || shader->GetShaderImpl() == nullptr)
                continue;
            RenderObjectEntry entry = {};
            entry.subShaderIndex = -1;
            int32_t renderQueue = material.customRenderQueue;
            if (replacementImpl != nullptr)
            {
                const int32_t sub =
                    FindReplacementSubShader(shader, ReplacementPair{replacement, results.replacementTag}, *shared);
                if (sub < 0)
                    continue;
                entry.shader = replacement;
                entry.subShaderIndex = int16_t(sub);
                // A queue set on the material wins, then the sub-shader's, then the shader's; a
                // negative number means not set.
                if (renderQueue < 0)
                {
                    renderQueue = replacementImpl->GetSubShaderQueue(sub);
                    if (renderQueue < 0)
                        renderQueue = replacementImpl->GetQueue();
                }
            }
            else
            {
                entry.shader = shader;
                if (renderQueue < 0)
                    renderQueue = shader->GetShaderImpl()->GetQueue();
            }
            const bool instancing = (shared->m_Flags & SharedMaterialData::kInstancingEnabled) != 0;
            // The low 12 bits of the material's id end up on top and 20 bits of the property hash
            // below: id 5 with hash 0x22 gives 0x00500011. Instanced materials leave the hash part
            // at 0, so objects that differ just in their properties are not pulled apart by this
            // key.
            entry.sortKey = (uint32_t(shared->m_OwnerMaterial) << 20) |
                            (instancing ? 0u : ((SlotSheetHash(node, slot) >> 1) & 0xFFFFFu));
            entry.nodeIndex = uint32_t(n);
            entry.renderQueue = int16_t(renderQueue);
            uint32_t subMesh = uint32_t(batch.firstSubMesh) + uint32_t(slot);
            // In a static batch with more materials than sub-meshes, the extra ones draw the last
            // sub-mesh again. With first sub-mesh 4 and a count of 2, slots 0, 1 and 2 map to 4, 5
            // and 5. With a count of 0 nothing is clamped.
            if (batch.subMeshCount != 0 && uint32_t(slot) >= batch.subMeshCount)
                subMesh = uint32_t(batch.firstSubMesh) + batch.subMeshCount - 1u;
            entry.subMeshIndex = uint16_t(subMesh);
            entry.rendererPriority = node.rendererData.rendererPriority;
            entry.materialIndexBits = uint16_t((uint32_t(slot) & 0x7FFFu) << 1);
            entry.sortDistance = distance.sortDistance;
            entry.viewDepth = -distance.viewSpaceZ;
            // Geometry id in the upper half, sub-mesh in the lower: geometry 2 with sub-mesh 1
            // gives 0x20001.
            entry.instancingKey = instancing ? ((node.geometryID << 16) | (subMesh & 0xFFFFu)) : 0u;
            entry.sortingKey = sortingKey;
            entry.sortingGroupWord = node.rendererData.sortingGroupWord;
            (renderQueue <= kOpaqueQueueLast ? context.opaqueObjects : context.transparentObjects).push_back(entry);
        }
    }
}

void SetCameraViewProjection(Camera& camera, bool useJitteredProjection)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(useJitteredProjection ? camera.GetProjectionMatrix()
                                                     : camera.GetNonJitteredProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
}

void RenderCameraImageEffects(RenderLoopHolder& holder, bool opaqueOnly)
{
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    // The cubemap keyword is off while the effects and their command buffers run, and comes back
    // only if it was on before.
    const bool cubemap = passContext.m_Keywords.IsEnabled(kKeywordStereoCubemapRenderOn);
    passContext.m_Keywords.Disable(kKeywordStereoCubemapRenderOn);
    // The camera's final image-filter chain runs with the camera stack after the render; the opaque chain
    // runs here.
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    Camera& camera = *holder.context->camera;
    camera.ExecuteEventCommandBuffers(opaqueOnly ? kCameraEventBeforeImageEffectsOpaque
                                                 : kCameraEventBeforeImageEffects);
    if (opaqueOnly && stack != nullptr && !camera.GetImageFilters().GetOpaqueFilters().empty())
    {
        ImageFilters::RenderOpaqueImageEffects(*stack);
        // The filters may leave another target active, so the camera's is bound again before the
        // event that follows and the transparent objects.
        camera.SetupRender(passContext, nullptr, Camera::kRenderFlagSetRenderTarget);
    }
    camera.ExecuteEventCommandBuffers(opaqueOnly ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects);
    if (cubemap)
        passContext.m_Keywords.Enable(kKeywordStereoCubemapRenderOn);
}

void RenderHalos(CullResults& results, Camera& camera)
{
    HaloManager* halos = GetHaloManagerPtr();
    if (halos == nullptr || !halos->HasVisibleHalos(results))
        return;
    // A stereo camera's halos face it in world space and are seen through each eye's view.
    const bool worldSpace = camera.IsStereoEnabled();
    const Vector3f position = camera.GetGameObject().GetTransformPtr()->GetPosition();
    GfxDevice& device = GetGfxDevice();
    // Each eye is drawn on its own even in single-pass stereo, since the halos need that eye's
    // view matrix. The device takes the eye as a bit, so eye 0 gives 1 and eye 1 gives 2, and its
    // former value is put back afterwards.
    if (device.GetSinglePassStereo() != 0 && worldSpace)
    {
        const uint32_t previous = device.GetStereoActiveEye();
        for (int32_t eye = Camera::kEyeLeft; eye <= Camera::kEyeRight; ++eye)
        {
            device.SetStereoActiveEye(1u << eye);
            halos->RenderHalos(results, camera.GetStereoViewMatrix(eye), camera.GetCullingMask(), position, true);
        }
        device.SetStereoActiveEye(previous);
        return;
    }
    halos->RenderHalos(results, camera.GetWorldToCameraMatrix(), camera.GetCullingMask(), position, worldSpace);
}

void RenderLeftoverForwardObjects(int32_t renderingPath, RenderLoopContext& context, CullResults& results,
                                  bool depthHasOwnBuffer, RenderTexture* depthTexture,
                                  RenderTexture* depthNormalsTexture, dynamic_array<RenderObjectEntry>& leftovers)
{
    if (leftovers.empty())
        return;
    // Deferred shading fogs its own objects in a later pass: the ones it hands over draw without fog there.
    RenderSettings* settings = renderingPath == 3 ? GetRenderSettingsPtr() : nullptr;
    const bool fogOff = settings != nullptr && settings->GetFog();
    if (fogOff)
        settings->SetFogEnabled(false);
    DoForwardShaderRenderLoop(context, leftovers, results, true, true, false, 128);
    if (fogOff)
        settings->SetFogEnabled(true);
    RenderForwardObjectsIntoDepthTextures(context, depthTexture, depthNormalsTexture, leftovers, depthHasOwnBuffer,
                                          true, true, GetCameraRenderPassContext());
}

// Adds objects to the camera's depth texture and its depth-normals texture, in two separate
// halves. Both hang on a depth texture being passed in: the forward path has none, so for it the
// call returns at once. After either half has drawn, the camera's own target is bound again.
void RenderForwardObjectsIntoDepthTextures(RenderLoopContext& context, RenderTexture* depthTexture,
                                           RenderTexture* depthNormalsTexture,
                                           const dynamic_array<RenderObjectEntry>& list, bool depthHasOwnBuffer,
                                           bool skipDepth, bool leftoverCall, ShaderPassContext& passContext)
{
    (void)leftoverCall;
    if (depthTexture == nullptr || list.empty() || context.preparedRenderData == nullptr)
        return;
    Camera& camera = *context.camera;
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    RenderSurfaceBase* cameraDepth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : GetGfxDevice().GetBackBufferDepthSurface();
    if (!skipDepth && GetGraphicsCaps().hasDeferredDepthCopy && (camera.GetDepthTextureMode() & 1u) != 0)
    {
        ProfilerMarkerScope scope(s_ForwardIntoDepthMarker);
        // A texture with its own depth buffer is bound as it is. One without borrows the camera's
        // depth surface, so that the objects are still tested against the scene.
        if (depthHasOwnBuffer)
            RenderTexture::SetActive(depthTexture);
        else
        {
            RenderSurfaceBase* color = depthTexture->GetColorSurface();
            RenderTexture::SetActive(1, &color, cameraDepth, depthTexture, 0, -1, 0, 0);
        }
        RenderDepthPassFromList(list, *context.preparedRenderData, ReplacementPair{}, false, passContext,
                                context.worldToCamera);
        camera.SetupRender(passContext, nullptr, Camera::kRenderFlagSetRenderTarget);
    }
    if (depthNormalsTexture == nullptr || (camera.GetDepthTextureMode() & 2u) == 0)
        return;
    GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    if (graphics == nullptr)
        return;
    // With mode 0, or when the shader cannot be loaded, the depth-normals texture stays as it is.
    const BuiltinShaderSettings& setting = graphics->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals);
    Shader* shader = setting.m_Mode != 0 ? GraphicsSettings::LoadBuiltinShader(setting.m_Shader) : nullptr;
    if (shader == nullptr)
        return;
    ProfilerMarkerScope scope(s_ForwardIntoDepthNormalsMarker);
    RenderSurfaceBase* color = depthNormalsTexture->GetColorSurface();
    RenderTexture::SetActive(1, &color, cameraDepth, depthNormalsTexture, 0, -1, 0, 0);
    RenderReplacementPassFromList(list, *context.preparedRenderData, *shader, "RenderType", passContext,
                                  context.worldToCamera);
    camera.SetupRender(passContext, nullptr, Camera::kRenderFlagSetRenderTarget);
}

void DoRenderLoop(RenderLoopHolder& holder, int32_t renderingPath, CullResults& results)
{
    RenderLoopContext& context = *holder.context;
    Camera& camera = *context.camera;
    context.cullingWorldToCamera = camera.GetWorldToCameraMatrix();
    context.cullingProjection = camera.GetProjectionMatrix();
    const TimeManager* time = GetTimeManagerPtr();
    context.frameCounter = time != nullptr ? uint32_t(time->GetFrameCount()) : 0u;
    GfxDevice* device = HasGfxDevice() ? &GetGfxDevice() : nullptr;
    const bool wireframe = device != nullptr && device->GetWireframe();

    SetupRenderLoopSorting(holder, results.replacementShader != nullptr);
    BuildRenderObjectLists(context, results);
    // Filled in by the deferred and pre-pass loops. The forward loop leaves them null, which later
    // turns off the depth step for transparent objects.
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthHasOwnBuffer = false;

    {
        ProfilerMarkerScope scope(s_OpaqueGeometryMarker);
        if (renderingPath == 3)
        {
            dynamic_array<RenderObjectEntry> leftovers(kMemTempJobAlloc);
            DoDeferredRenderLoop(context, context.opaqueObjects, leftovers, results, depthTexture, depthNormalsTexture,
                                 depthHasOwnBuffer);
            RenderLeftoverForwardObjects(3, context, results, depthHasOwnBuffer, depthTexture, depthNormalsTexture,
                                         leftovers);
        }
        else if (renderingPath == 2)
        {
            dynamic_array<RenderObjectEntry> leftovers(kMemTempAlloc);
            DoPrePassRenderLoop(context, context.opaqueObjects, leftovers, results, depthTexture, depthNormalsTexture,
                                depthHasOwnBuffer);
            RenderLeftoverForwardObjects(2, context, results, depthHasOwnBuffer, depthTexture, depthNormalsTexture,
                                         leftovers);
        }
        else
            DoForwardShaderRenderLoop(context, context.opaqueObjects, results, true, false, true, 0);
    }
    // Comes after the opaque objects, whose depth hides it, and before the transparent ones, which
    // blend over it.
    camera.RenderSkybox(GetCameraRenderPassContext());
    {
        ProfilerMarkerScope scope(s_MotionVectorsMarker);
        RenderMotionVectors(context);
    }
    RenderHalos(results, camera);
    RenderCameraImageEffects(holder, true);
    SetCameraViewProjection(camera, true);
    {
        ProfilerMarkerScope scope(s_TransparentGeometryMarker);
        DoForwardShaderRenderLoop(context, context.transparentObjects, results, false, false, false, 0);
        RenderForwardObjectsIntoDepthTextures(context, depthTexture, depthNormalsTexture, context.transparentObjects,
                                              depthHasOwnBuffer, false, false, GetCameraRenderPassContext());
    }
    SetCameraViewProjection(camera, true);
    if (device != nullptr)
        device->SetWireframe(wireframe);
}

// Hands out the global pass context, or a static one when there is none, so callers can set
// keywords and properties without a test. The static one is shared between calls and keeps what
// was set on it.
ShaderPassContext& GetCameraRenderPassContext()
{
    static ShaderPassContext s_NoGraphics(kMemCamera);
    ShaderPassContext* context = GetGlobalPassContextPtr();
    return context != nullptr ? *context : s_NoGraphics;
}
