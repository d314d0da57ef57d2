/*
 * Draws a camera's opaque objects in two geometry passes with the lighting between them, and
 * reports which ones it could not draw. The deferred loop's state object carries data from step to
 * step: a sorted copy of the objects, the bounds of the shadow receivers, lightmap decode values
 * and per-object flags. The geometry pass must come first, because it settles which objects belong
 * here and grows the bounds that the shadow lights are collected with. The lights then fill the
 * buffer the final pass reads. The shared pass context's keywords are saved at the start and put
 * back at the end.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightmapBinding.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
ProfilerMarker s_PrePassGeometryMarker(kProfilerCategoryRender, "RenderPrePass.GeometryPass");
ProfilerMarker s_PrePassFinalMarker(kProfilerCategoryRender, "RenderPrePass.FinalPass");
ProfilerMarker s_PrePassCombineMarker(kProfilerCategoryRender, "RenderPrePass.CombineDepthNormals");
ProfilerMarker s_PrePassForwardToDepthMarker(kProfilerCategoryRender, "RenderPrePass.ForwardObjectsToDepth");

constexpr int kNormalsTemporary = 7;
constexpr int kFakeLightBufferTemporary = 8;

// Writes into the property sheet of the shared pass context, not into a material, so the texture
// stays visible to later draws through that context.
void SetPrePassTexture(ShaderPassContext& context, const char* name, const Texture* texture)
{
    TexturePropertyKey key(GetPropertyID(name));
    context.m_Properties.SetTexture(key, texture);
}

CameraStackRenderingState* CurrentStack()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
}

// The normals and specular power of every object with a pre-pass base pass; the others are handed back.
RenderTexture* RenderPrePassGeometry(DeferredRenderLoop& loop, DeferredGBuffer& gbuffer, ShaderPassContext& passContext,
                                     GfxDevice& device)
{
    ProfilerMarkerScope scope(s_PrePassGeometryMarker);
    Camera& camera = *loop.context->camera;
    CompleteFence(loop.context->preparedRenderData->perObjectCulling.probeFence);
    device.SetBackfaceMode(false);
    // A write mask of 0xCF is 1100 1111 in binary, so bits 4 and 5 of the stencil (0x30) keep
    // whatever they held while the other six can change. Front and back faces get the same
    // function and operation, so the mark does not depend on which way a triangle faces.
    GfxStencilState stencilDesc = {};
    stencilDesc.enabled = 1;
    stencilDesc.readMask = 0xFF;
    stencilDesc.writeMask = 0xCF;
    stencilDesc.frontFunction = stencilDesc.backFunction = 8;
    stencilDesc.frontPassOp = stencilDesc.backPassOp = 2;
    DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    CameraStackRenderingState* stack = CurrentStack();
    // Without a stack there is no normals texture. The pass then skips the target, the clear and
    // the draws, but it still sorts out the leftovers and runs both camera events.
    RenderTexture* normals =
        stack != nullptr ? stack->GetOrCreateTemporary(kNormalsTemporary, -1, -1, 0, kFormatRGBA8_UNorm, 0, 1, 0)
                         : nullptr;
    if (normals != nullptr)
    {
        normals->SetName("Deferred NormalsSpec");
        normals->SetFilterMode(0);
        if (!normals->IsCreated())
            normals->Create();
        RenderSurfaceBase* color = normals->GetColorSurface();
        // A camera that clears nothing keeps the depth already in its target. The color is cleared
        // in both cases, since the stack may return a texture with old normals in it.
        const bool keepDepth = camera.GetClearFlags() == Camera::kDontClear;
        // The normals are paired with the camera target's depth surface, not one of their own, so
        // the depth laid down here is the depth the lights and the final pass work against.
        RenderTexture::SetActive(1, &color, gbuffer.depth, normals, 0, -1,
                                 DeferredStereoSlice(device, kDeferredStereoSlices), 0);
        device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));
        GraphicsHelper::Clear(keepDepth ? kGfxClearColor : kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0,
                              passContext);
    }
    device.SetViewMatrix(loop.context->worldToCamera);
    camera.ExecuteEventCommandBuffers(kCameraEventBeforeGBuffer);

    // Which objects draw here, and the receivers of shadows among all of them.
    dynamic_array<RenderObjectEntry>& leftovers = *loop.leftovers;
    leftovers.reserve(leftovers.size() + loop.objects.size() / 16);
    // One flag per object under the same index as loop.objects, so the objects must be sorted
    // before this and not reordered afterwards.
    loop.forwardFlags.resize_initialized(loop.objects.size(), 0);
    const RenderNodeQueue& nodes = *loop.context->queue;
    for (size_t k = 0; k < loop.objects.size(); ++k)
    {
        RenderObjectEntry& entry = loop.objects[k];
        const RenderNode& node = nodes.GetNode(entry.nodeIndex);
        const bool needsShadows = AddDeferredShadowReceiver(loop, entry, node);
        const int32_t subShader = FindDeferredSubShader(entry, kPassPrepassBase);
        if (subShader == -1)
        {
            // The entry is copied before a sub-shader is stored in it, so the forward loop gets it
            // as it came in. The object also stays in loop.objects, where the flag marks it as
            // left over, and one leftover that needs shadows is enough to set forwardNeedsShadows
            // for the whole loop.
            leftovers.push_back(entry);
            loop.forwardFlags[k] |= kDeferredObjectLeftover;
            loop.forwardNeedsShadows = loop.forwardNeedsShadows || needsShadows;
            continue;
        }
        entry.subShaderIndex = int16_t(subShader);
    }
    if (normals != nullptr)
        DrawDeferredPassObjects(loop, 0, int32_t(loop.objects.size()), kPassPrepassBase, stencil, false, passContext,
                                device);
    camera.ExecuteEventCommandBuffers(kCameraEventAfterGBuffer);
    return normals;
}

// Draws the whole sorted list a second time, now into the camera's own target and without a
// stencil state. It expects the light buffer to be complete and the HDR keyword to match it, so it
// comes after the lighting.
void RenderPrePassFinalPass(DeferredRenderLoop& loop, const DeferredGBuffer& gbuffer, ShaderPassContext& passContext,
                            GfxDevice& device)
{
    ProfilerMarkerScope scope(s_PrePassFinalMarker);
    Camera& camera = *loop.context->camera;
    device.SetBackfaceMode(false);
    RenderTexture::SetActive(gbuffer.cameraTarget, 0, -1, DeferredStereoSlice(device, kDeferredStereoSlices));
    device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));
    camera.ClearWithSkybox(false);
    const Texture* lightBuffer = gbuffer.lightBuffer;
    // Lighting can leave no buffer at all. The fallback must then read as no light, which is 0 in
    // an HDR buffer and 1 otherwise, hence black or white; the fake light buffer below is cleared
    // to the same values.
    if (lightBuffer == nullptr)
        lightBuffer = gbuffer.hdr ? static_cast<const Texture*>(GetBlackTexture())
                                  : static_cast<const Texture*>(GetWhiteTexture());
    SetPrePassTexture(passContext, "_LightBuffer", lightBuffer);
    camera.ExecuteEventCommandBuffers(kCameraEventBeforeFinalPass);
    SetLightmapDecodeValues(loop.lightmapDecode, loop.realtimeLightmapDecode, passContext);
    device.SetViewMatrix(loop.context->worldToCamera);
    DrawDeferredPassObjects(loop, 0, int32_t(loop.objects.size()), kPassPrepassFinal, nullptr, false, passContext,
                            device);
    camera.ExecuteEventCommandBuffers(kCameraEventAfterFinalPass);
}
} // namespace

// Asks the deferred order both ways, and the sub-order decides when neither object comes first: 5
// goes before 2. If either object is in a static batch the sub-order is ignored and the two count
// as equal, which leaves them in list order under the stable sort.
bool PrePassObjectLess(bool distanceSort, const RenderNodeQueue& nodes, const RenderObjectEntry& a,
                       const RenderObjectEntry& b)
{
    if (DeferredObjectLess(distanceSort, nodes, a, b))
        return true;
    if (DeferredObjectLess(distanceSort, nodes, b, a))
        return false;
    const RenderNode& na = nodes.GetNode(a.nodeIndex);
    const RenderNode& nb = nodes.GetNode(b.nodeIndex);
    const bool batched =
        na.rendererData.staticBatchInfo.subMeshCount != 0 || nb.rendererData.staticBatchInfo.subMeshCount != 0;
    return !batched && na.sortingSubOrder > nb.sortingSubOrder;
}

void DoPrePassRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& opaque,
                         dynamic_array<RenderObjectEntry>& leftovers, CullResults& results,
                         RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture, bool& depthMade)
{
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    depthMade = false;
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    Camera& camera = *context.camera;
    const ShaderKeywordSet savedKeywords = passContext.m_Keywords;

    // The pass state is the deferred loop's, drawn here on the main thread.
    DeferredRenderLoop* loop =
        SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<DeferredRenderLoop>(kMemTempJobAlloc);
    loop->context = &context;
    loop->leftovers = &leftovers;
    // A copy, since the sorting and the chosen sub-shader indices must not reach the caller's
    // list.
    loop->objects = opaque;
    const float infinity = std::numeric_limits<float>::infinity();
    // An inside-out box: the first receiver replaces both corners, and a box that is still
    // infinite later means there was none.
    loop->receiverMin = Vector3f(infinity, infinity, infinity);
    loop->receiverMax = Vector3f(-infinity, -infinity, -infinity);
    loop->shadowDistance = results.shadowCullData != nullptr ? results.shadowCullData->shadowDistance : 0.0f;
    // GPUs with hidden surface removal reject covered pixels by themselves, so sorting by distance
    // is requested just for the others.
    const bool distance = !GetGraphicsCaps().hasHiddenSurfaceRemoval;
    const RenderNodeQueue& nodes = *context.queue;
    std::stable_sort(loop->objects.begin(), loop->objects.end(),
                     [&nodes, distance](const RenderObjectEntry& a, const RenderObjectEntry& b)
                     { return PrePassObjectLess(distance, nodes, a, b); });
    if (LightmapSettings* lightmaps = GetLightmapSettings())
    {
        loop->lightmapData = lightmaps->AcquireSharedData();
        lightmaps->GetLightmapDecodeValues(loop->lightmapDecode);
        lightmaps->GetRealtimeLightmapDecodeValues(loop->realtimeLightmapDecode);
    }
    // Every layer some light leaves out gets a bit, whether or not an object of it is drawn.
    AssignLightLayerStencilBits(loop->lightLayers, GetLayersExcludedByLights(results.visibleLights));

    Vector4f lightShadowData(1, 0, 0, 0);
    if (results.shadowCullData != nullptr)
    {
        float fadeDistance = 0, fadeEnd = 0;
        GetShadowFadeCenterAndType(*results.shadowCullData, fadeDistance, fadeEnd);
        lightShadowData = ComputeLightShadowData(camera.GetFar(), 1.0f, fadeDistance, fadeEnd);
    }

    DeferredGBuffer gbuffer;
    gbuffer.prePass = true;
    gbuffer.cameraTarget = camera.GetCurrentTargetTexture();
    if (gbuffer.cameraTarget != nullptr && !gbuffer.cameraTarget->IsCreated())
        gbuffer.cameraTarget->Create();
    // HDR when the stack gave the camera a float target: a tier without HDR leaves it an 8-bit one.
    gbuffer.hdr = camera.GetHDR() && gbuffer.cameraTarget != nullptr &&
                  IsFloatFormat(gbuffer.cameraTarget->GetColorFormat());
    gbuffer.depth = gbuffer.cameraTarget != nullptr ? gbuffer.cameraTarget->GetDepthSurface()
                                                    : device.GetBackBufferDepthSurface();
    RenderTexture* normals = RenderPrePassGeometry(*loop, gbuffer, passContext, device);
    gbuffer.targets[2] = normals;
    if (loop->receiverMin.x != infinity || loop->receiverMax.x != -infinity)
    {
        // Padding gives a flat receiver some volume: a ground at height 0 spans -0.01 to 0.01.
        // Without a receiver the box is left inside out.
        loop->receiverMin -= Vector3f(0.01f, 0.01f, 0.01f);
        loop->receiverMax += Vector3f(0.01f, 0.01f, 0.01f);
    }
    DeferredShadowLights shadowLights;
    CollectDeferredShadowLights(shadowLights, results.visibleLights, results, camera.GetPersistentShadowMaps(),
                                MinMaxAABB(loop->receiverMin, loop->receiverMax));
    // The camera's depth pass ran before the loop.
    depthTexture = camera.GetBuiltinRenderTarget(3);
    // A depth texture of its own, with its own depth buffer.
    depthMade = depthTexture != nullptr;
    if (depthTexture != nullptr && GetGraphicsCaps().hasDepthTextures)
    {
        SetPrePassTexture(passContext, "_CameraDepthTexture", depthTexture);
        SetPrePassTexture(passContext, "_LastCameraDepthTexture", depthTexture);
    }
    // Leftovers get their color after this function returns, so at this point the normals texture
    // has no trace of them. They are drawn in here, ahead of the lighting.
    if (ForwardObjectsNeedDepth(camera, results.visibleLights) && normals != nullptr)
    {
        ProfilerMarkerScope scope(s_PrePassForwardToDepthMarker);
        RenderForwardObjectsIntoDepth(context, leftovers, normals->GetColorSurface(), gbuffer.depth, normals,
                                      (camera.GetDepthTextureMode() & 1u) != 0, passContext);
    }
    if (Material* lighting = RefreshBuiltinPassMaterial(kBuiltinShaderLegacyDeferredLighting, 2))
    {
        RenderDeferredLighting(*loop, shadowLights, gbuffer, lightShadowData, lighting);
        // Nothing was accumulated, so a small texture filled with no light is made for the final
        // pass. Its content is uniform, so 16 by 16 pixels serve whatever the screen size.
        if (gbuffer.lightBuffer == nullptr)
            if (CameraStackRenderingState* stack = CurrentStack())
                if (RenderTexture* fake = stack->GetOrCreateTemporary(kFakeLightBufferTemporary, 16, 16, 0,
                                                                      kFormatRGBA8_UNorm, 0, 1, 0))
                {
                    fake->SetName("Fake Light Buffer");
                    RenderTexture::SetActive(fake);
                    device.SetViewport(RectInt(0, 0, 16, 16));
                    const float value = gbuffer.hdr ? 0.0f : 1.0f;
                    GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(value, value, value, value), 1.0f, 0,
                                          passContext);
                    gbuffer.lightBuffer = fake;
                }
    }
    // Must agree with the light buffer's encoding, which also follows gbuffer.hdr, before the
    // final pass draws.
    if (gbuffer.hdr)
        passContext.m_Keywords.Enable(kKeywordHDROn);
    else
        passContext.m_Keywords.Disable(kKeywordHDROn);
    RenderPrePassFinalPass(*loop, gbuffer, passContext, device);
    // The bit with value 2 asks for the combined depth and normals texture. Building it can leave
    // another target active, so the camera target is bound again.
    if ((camera.GetDepthTextureMode() & 2u) != 0)
    {
        ProfilerMarkerScope scope(s_PrePassCombineMarker);
        depthNormalsTexture = CombineDepthNormals(camera);
        RenderTexture::SetActive(gbuffer.cameraTarget, 0, -1, DeferredStereoSlice(device, kDeferredStereoDoubleWide));
    }
    // The caller goes on with forward draws straight away, so it gets the camera's viewport, view
    // and face mode back.
    device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));
    device.SetViewMatrix(context.worldToCamera);
    device.SetBackfaceMode(false);
    ReleaseDeferredShadowLights(shadowLights);
    device.ReleaseAsyncCommandArg(loop);
    passContext.m_Keywords = savedKeywords;
}
