/*
 * Renders a camera's motion vectors into a temporary texture and binds it as
 * _CameraMotionVectorsTexture. RenderMotionVectors first covers the target with a full-screen quad
 * for the camera's own movement, then makes one record for each opaque object that needs its own
 * draw. A job sorts the records, and draw jobs take a range of them each, waiting on the sort
 * fence. The view-projection matrices are captured once in a template record, copied into the
 * object records, and stored on the camera at the end for the next frame.
 */
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
ProfilerMarker s_MotionVectorRenderMarker(kProfilerCategoryRender, "MotionVector.Render");
ProfilerMarker s_MotionVectorJobMarker(kProfilerCategoryRender, "MotionVector.RenderJob");

constexpr int kMotionVectorTemporary = 15;
// Used both by the support check and by the allocation, so the format tested is the one created.
constexpr uint32_t kMotionVectorFormat = 46;
constexpr uint32_t kMotionVectorRenderUsage = 5;
// Keeps small lists from being split too finely: 200 records on 8 threads give two ranges, 128 and
// 72, instead of eight.
constexpr int32_t kMotionVectorMinPerJob = 128;

// The first "MOTIONVECTORS" pass of the sub-shader, or -1.
int32_t FindMotionVectorPass(const SubShader& subShader)
{
    for (int32_t i = 0; i < subShader.GetPassCount(); ++i)
        if (subShader.GetPass(i)->GetPassType() == kPassMotionVectors)
            return i;
    return -1;
}

// The sub-shader searched for the object's own motion pass. Null when the shader is absent or has
// no sub-shaders, which the caller treats as having no such pass.
const SubShader* EntrySubShader(const RenderObjectEntry& entry)
{
    const ShaderImpl* impl = entry.shader != nullptr ? entry.shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || impl->GetSubShaderCount() == 0)
        return nullptr;
    // An index out of range falls back to the active sub-shader: with two sub-shaders, 0 and 1 are
    // kept, while -1 and 2 fall back.
    const int32_t index = entry.subShaderIndex >= 0 && entry.subShaderIndex < impl->GetSubShaderCount()
                              ? entry.subShaderIndex
                              : impl->GetActiveSubShaderIndex();
    return &impl->GetSubShader(index);
}

// The float's bit pattern, copied with memcpy because reading it through a uint32_t pointer would
// break the aliasing rules.
uint32_t MotionFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Strict order for std::sort: sorting key, render queue, coarse distance bucket, instancing key,
// exact distance, sub-order, entry index. The instancing key comes before the exact distance so
// that equal keys stay together within a bucket.
bool MotionRecordLess(const MotionVectorRenderLoop& loop, const MotionVectorRecord& ra, const MotionVectorRecord& rb)
{
    const RenderObjectEntry& a = loop.entries[size_t(ra.entryIndex)];
    const RenderObjectEntry& b = loop.entries[size_t(rb.entryIndex)];
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue;
    // The top 8 bits are the sign and the upper 7 exponent bits, so a bucket spans a factor of
    // four. For negative values, the buckets and the exact compare below both put the smaller
    // magnitude first: -1 is in 0xBF and goes before -3 and -5, both in 0xC0, where -3 precedes -5
    // because it is greater.
    const uint32_t bucketA = MotionFloatBits(a.sortDistance) >> 24, bucketB = MotionFloatBits(b.sortDistance) >> 24;
    if (bucketA != bucketB)
        return bucketA < bucketB;
    if (a.instancingKey != b.instancingKey)
        return a.instancingKey > b.instancingKey;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    const RenderNodeQueue& nodes = *loop.context->queue;
    const uint16_t subA = nodes.GetNode(a.nodeIndex).sortingSubOrder, subB = nodes.GetNode(b.nodeIndex).sortingSubOrder;
    if (subA != subB)
        return subA > subB;
    // An entry has at most one record, so this settles every remaining tie and the result does not
    // depend on std::sort being unstable.
    return ra.entryIndex < rb.entryIndex;
}

// Reorders only the records. The comparison reads the entries and the context's node queue, so
// neither may change until the sort has finished.
void SortMotionRecordsJob(void* userData)
{
    MotionVectorRenderLoop& loop = *static_cast<MotionVectorRenderLoop*>(userData);
    std::sort(loop.records.begin(), loop.records.end(),
              [&loop](const MotionVectorRecord& a, const MotionVectorRecord& b) { return MotionRecordLess(loop, a, b); });
}

// Draws the records in [firstItem, endItem) of its scratch. It writes per-object values into the
// scratch's own copy of the pass context, so jobs running side by side do not overwrite each
// other's properties.
void MotionVectorJob(GfxDeviceAsyncCommand::ArgScratch* base, const GfxDeviceAsyncCommand::Arg* arg)
{
    ProfilerMarkerScope scope(s_MotionVectorJobMarker);
    MotionVectorRenderLoopScratch& scratch = *static_cast<MotionVectorRenderLoopScratch*>(base);
    const MotionVectorRenderLoop& loop = *static_cast<const MotionVectorRenderLoop*>(arg);
    GfxDevice& device = *scratch.device;
    ShaderPassContext& passContext = scratch.passContext;
    const RenderNodeQueue& nodes = *loop.context->queue;
    DrawBatcher batcher(device, nodes, false, false, false);
    ShaderPropertySheet& sheet = passContext.m_Properties;
    const int32_t hasLast = GetPropertyID("_HasLastPositionData"), forceNoMotion = GetPropertyID("_ForceNoMotion"),
                  depthBias = GetPropertyID("_MotionVectorDepthBias"), previousWorld = GetPropertyID("_PreviousM");
    for (int32_t k = scratch.firstItem; k < scratch.endItem; ++k)
    {
        const MotionVectorRecord& record = loop.records[size_t(k)];
        const RenderObjectEntry& entry = loop.entries[size_t(record.entryIndex)];
        const RenderNode& node = nodes.GetNode(entry.nodeIndex);
        // Whatever is still pending belongs to the previous object's state, so it goes out before
        // the fade, winding and properties change.
        batcher.Flush(kFlushOther);
        batcher.SetLODFade(node.lodFade);
        batcher.SetWinding((node.transformInfo.transformType & 4u) != 0);
        const uint32_t mode = (node.rendererData.flags & kRendererMotionVectorMask) >> kRendererMotionVectorShift;
        sheet.SetFloat(hasLast, (node.rendererData.flags & kRendererDrawsOwnMotion) != 0 ? 1.0f : 0.0f);
        // Mode 2 sets this even for an object that moved; ChooseMotionVectorDraw makes sure such
        // objects are drawn at all.
        sheet.SetFloat(forceNoMotion, mode == 2 ? 1.0f : 0.0f);
        sheet.SetFloat(depthBias, loop.depthBias);
        SetMotionMatrices(sheet, record);
        sheet.SetMatrix(previousWorld, record.previousWorld);
        batcher.DrawSingle(passContext, *record.material, record.shader, *record.pass, entry.nodeIndex,
                           entry.subMeshIndex);
    }
    // Submit what is left before the per-object state is reset, or the last draws could lose their
    // fade and winding.
    batcher.Flush(kFlushOther);
    batcher.ResetPerObjectState();
}
} // namespace

// Drops the material data reference that RenderMotionVectors acquired and handed to the loop.
// Materials in records with their own pass are plain pointers and are not released here.
MotionVectorRenderLoop::~MotionVectorRenderLoop()
{
    if (material != nullptr)
        material->Release();
}

// Balances the AddRef made when the scratch was filled. Clearing the pointer makes a second call
// harmless.
void MotionVectorRenderLoopScratch::ThreadedCleanup()
{
    if (context != nullptr)
        context->Release();
    context = nullptr;
}

// Decides whether an object is drawn and with which pass. Mode 0 is always skipped, leaving the
// camera motion from the full-screen quad. Otherwise a renderer that draws its own motion, an
// object whose matrix changed this frame, one with its own pass, or one in mode 2 is drawn; a
// still object in another mode without its own pass is skipped.
int32_t ChooseMotionVectorDraw(const RenderNode& node, uint32_t frame, bool hasOwnPass)
{
    const uint32_t mode = (node.rendererData.flags & kRendererMotionVectorMask) >> kRendererMotionVectorShift;
    const int32_t draw = hasOwnPass ? kMotionVectorOwnPass : kMotionVectorBuiltinPass;
    if (mode == 0)
        return kMotionVectorSkip;
    if ((node.rendererData.flags & kRendererDrawsOwnMotion) != 0)
        return draw;
    // The matrices are compared only if the transform was updated this frame; a difference left
    // from an earlier frame does not count as movement.
    if (node.transformInfo.transformUpdateFrame == frame)
    {
        const float* now = node.transformInfo.worldMatrix.GetPtr();
        const float* before = node.transformInfo.prevWorldMatrix.GetPtr();
        for (int32_t i = 0; i < 16; ++i)
            if (std::fabs(now[i] - before[i]) > 1e-5f)
                return draw;
    }
    return hasOwnPass || mode == 2 ? draw : kMotionVectorSkip;
}

// False without graphics settings, with the built-in shader switched off (mode 0), or when the
// shader or the texture format is not supported.
bool MotionVectorsSupported()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return false;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors);
    if (setting.m_Mode == 0)
        return false;
    Shader* shader = GraphicsSettings::LoadBuiltinShader(setting.m_Shader);
    return shader != nullptr && shader->IsSupported() &&
           GetGraphicsCaps().IsFormatSupported(kMotionVectorFormat, kMotionVectorRenderUsage, kFormatSupportExact);
}

Matrix4x4f ComputeNonJitteredViewProjection(const Camera& camera, int32_t eye)
{
    // The camera keeps no non-jittered projection per eye: an eye's is its stereo projection.
    const bool mono = eye != Camera::kEyeLeft && eye != Camera::kEyeRight;
    // A local copy: the device conversion and the multiplication below change it in place and
    // leave the camera's matrix alone. Without a device the projection stays unconverted.
    Matrix4x4f projection = mono ? camera.GetNonJitteredProjectionMatrix() : camera.GetStereoProjectionMatrix(eye);
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.CalculateDeviceProjectionMatrix(projection, GetGraphicsCaps().usesMinusOneToOneClipDepth,
                                               device.IsInvertProjectionMatrix());
    }
    MultiplyMatrices4x4InPlace(projection, mono ? camera.GetWorldToCameraMatrix() : camera.GetStereoViewMatrix(eye));
    return projection;
}

namespace
{
// The eye a stereo camera renders one at a time now: the stack's eye index.
int32_t CurrentMotionEye(const Camera& camera)
{
    if (!camera.IsStereoEnabled())
        return Camera::kEyeMono;
    const RenderManager* manager = GetRenderManagerPtr();
    const CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    return stack != nullptr && stack->GetEyeIndex() == 1 ? Camera::kEyeRight : Camera::kEyeLeft;
}
} // namespace

// Fills either the two-eye arrays or the single pair of matrices, never both, so readers must
// check singlePassStereo first.
void CaptureMotionMatrices(const Camera& camera, MotionVectorRecord& record)
{
    record.singlePassStereo = HasGfxDevice() && GetGfxDevice().GetSinglePassStereo() != kSinglePassStereoNone;
    if (record.singlePassStereo)
    {
        for (int32_t eye = Camera::kEyeLeft; eye <= Camera::kEyeRight; ++eye)
        {
            record.stereoPreviousViewProjection[eye] = camera.GetPreviousViewProjectionMatrix(eye);
            record.stereoNonJitteredViewProjection[eye] = ComputeNonJitteredViewProjection(camera, eye);
        }
        return;
    }
    const int32_t eye = CurrentMotionEye(camera);
    record.previousViewProjection = camera.GetPreviousViewProjectionMatrix(eye);
    record.nonJitteredViewProjection = ComputeNonJitteredViewProjection(camera, eye);
}

void StoreMotionMatrices(Camera& camera, const MotionVectorRecord& record)
{
    // The render manager makes them the previous ones when the next frame starts.
    if (record.singlePassStereo)
    {
        for (int32_t eye = Camera::kEyeLeft; eye <= Camera::kEyeRight; ++eye)
            camera.SetNonJitteredViewProjection(record.stereoNonJitteredViewProjection[eye], eye);
        return;
    }
    camera.SetNonJitteredViewProjection(record.nonJitteredViewProjection, CurrentMotionEye(camera));
}

// Called by the draw job for each record; the static IDs save looking the names up every time.
void SetMotionMatrices(ShaderPropertySheet& sheet, const MotionVectorRecord& record)
{
    static const int32_t previous = GetPropertyID("_PreviousVP"), nonJittered = GetPropertyID("_NonJitteredVP"),
                         stereoPrevious = GetPropertyID("_StereoPreviousVP"),
                         stereoNonJittered = GetPropertyID("_StereoNonJitteredVP");
    if (record.singlePassStereo)
    {
        sheet.SetArrayProperty(stereoNonJittered, kShaderPropMatrix, record.stereoNonJitteredViewProjection, 2);
        sheet.SetArrayProperty(stereoPrevious, kShaderPropMatrix, record.stereoPreviousViewProjection, 2);
        return;
    }
    sheet.SetMatrix(nonJittered, record.nonJitteredViewProjection);
    sheet.SetMatrix(previous, record.previousViewProjection);
}

void RenderMotionVectors(RenderLoopContext& context)
{
    Camera& camera = *context.camera;
    // Both bits of 5 (1 and 4) must be set; a mode of 4 alone renders nothing.
    if ((camera.GetDepthTextureMode() & 5u) != 5u || !MotionVectorsSupported() || !HasGfxDevice())
        return;
    Material* material = RefreshBuiltinPassMaterial(kBuiltinShaderMotionVectors, 3);
    if (material == nullptr)
        return;
    const ShaderImpl* impl = material->GetShader()->GetShaderImpl();
    const SubShader& subShader = impl->GetActiveSubShader();
    const int32_t objectPass = FindMotionVectorPass(subShader);
    if (objectPass < 0)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    if (stack == nullptr)
        return;
    ProfilerMarkerScope scope(s_MotionVectorRenderMarker);
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    MotionVectorRecord templ;
    CaptureMotionMatrices(camera, templ);
    // Takes a reference. Until the loop owns it, an early return has to release it, as the one for
    // a missing texture does.
    SharedMaterialData* shared = material->AcquireSharedMaterialData();
    if (shared == nullptr)
        return;
    templ.material = shared;
    templ.shader = material->GetShader();
    templ.pass = subShader.GetPass(objectPass);
    templ.passIndex = objectPass;

    RenderTexture* target = camera.GetCurrentTargetTexture();
    // Without a target texture, or with an antialiased one, the vectors texture gets its own
    // depth. Otherwise the target's depth can be reused, and target is then known to be non-null
    // where its depth surface is read.
    const bool needsDepth = target == nullptr || target->GetAntiAliasing() >= 2;
    RenderTexture* vectors = stack->GetOrCreateTemporary(kMotionVectorTemporary, -1, -1, needsDepth ? 2 : 0,
                                                         kMotionVectorFormat, 0, 1, 0);
    if (vectors == nullptr)
    {
        shared->Release();
        return;
    }
    if (!vectors->IsCreated())
        vectors->Create();
    RenderSurfaceBase* depth = camera.GetTargetDepthBuffer();
    if (depth == nullptr)
        depth = needsDepth ? vectors->GetDepthSurface() : target->GetDepthSurface();
    RenderSurfaceBase* color = vectors->GetColorSurface();
    RenderTexture::SetActive(1, &color, depth, vectors, 0, -1, 0, 0);
    device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));

    // The camera's own motion under every pixel.
    {
        DeviceViewMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetFar());
        device.SetWorldMatrix(Matrix4x4f::identity);
        if (templ.singlePassStereo)
        {
            material->SetMatrixArray(GetPropertyID("_StereoPreviousVP"), templ.stereoPreviousViewProjection, 2);
            material->SetMatrixArray(GetPropertyID("_StereoNonJitteredVP"), templ.stereoNonJitteredViewProjection, 2);
        }
        else
        {
            // The quad reads the matrices from the material, so they are set before SetPass. The
            // objects receive the same values through the property sheet in the draw job.
            material->SetMatrix(GetPropertyID("_PreviousVP"), templ.previousViewProjection);
            material->SetMatrix(GetPropertyID("_NonJitteredVP"), templ.nonJitteredViewProjection);
        }
        const int32_t channels = material->SetPass(needsDepth ? 2 : 1, passContext, impl->GetActiveSubShaderIndex());
        if (channels >= 0)
            DrawFullScreenQuad(device, camera, channels, Rectf(0, 0, 1, 1), camera.GetNear());
    }

    MotionVectorRenderLoop* loop =
        SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<MotionVectorRenderLoop>(kMemTempJobAlloc);
    loop->context = &context;
    // A copy of the list; the records' entryIndex values refer to positions in it, and it is never
    // reordered.
    loop->entries = context.opaqueObjects;
    // The loop holds the reference taken above.
    loop->material = shared;
    const BuildSettings* build = GetBuildSettingsPtr();
    // Missing build settings count as dynamic batching being enabled.
    loop->depthBias = build == nullptr || build->enableDynamicBatching ? -0.001f : 0.0f;
    const RenderNodeQueue& nodes = *context.queue;
    for (size_t k = 0; k < loop->entries.size(); ++k)
    {
        const RenderObjectEntry& entry = loop->entries[k];
        const RenderNode& node = nodes.GetNode(entry.nodeIndex);
        const SubShader* own = EntrySubShader(entry);
        const int32_t ownPass = own != nullptr ? FindMotionVectorPass(*own) : -1;
        const int32_t draw = ChooseMotionVectorDraw(node, context.frameCounter, ownPass >= 0);
        if (draw == kMotionVectorSkip)
            continue;
        // Starts with the built-in material, shader and pass plus the shared matrices; an object
        // with its own pass replaces the first three below.
        MotionVectorRecord record = templ;
        record.previousWorld = node.transformInfo.prevWorldMatrix;
        record.entryIndex = int32_t(k);
        if (draw == kMotionVectorOwnPass)
        {
            record.material = node.materials[entry.GetMaterialIndex()].sharedMaterialData;
            record.shader = entry.shader;
            record.pass = own->GetPass(ownPass);
            record.passIndex = ownPass;
        }
        loop->records.push_back(record);
    }
    if (JobQueueExists())
        ScheduleJob(loop->sortFence, &SortMotionRecordsJob, loop);
    else
        SortMotionRecordsJob(loop);
    {
        ProfilerMarkerScope render(s_MotionVectorRenderMarker);
        // Reading the size while the sort may still be running is fine, since sorting moves
        // elements but does not change their number.
        const int32_t count = int32_t(loop->records.size());
        const int32_t jobs = std::max(1, GetJobQueueThreadCount());
        // For 1000 records on 4 threads this is 251, giving ranges that start at 0, 251, 502 and
        // 753. The + 1 makes up for the rounded-down division.
        const int32_t perJob = std::max(count / jobs + 1, kMotionVectorMinPerJob);
        GfxDeviceAsyncCommand::ArgScratch* scratches[16] = {};
        int32_t scratchCount = 0;
        // Runs at least once, so an empty list still gives one scratch with the range 0 to 0 and
        // the last-scratch access below stays valid.
        for (int32_t first = 0; scratchCount == 0 || (first < count && scratchCount < 16); first += perJob)
        {
            MotionVectorRenderLoopScratch* scratch =
                SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<MotionVectorRenderLoopScratch>(
                    kMemTempJobAlloc);
            scratch->passContext.CopyFrom(passContext);
            context.AddRef();
            scratch->context = &context;
            scratch->firstItem = first;
            scratch->endItem = std::min(count, first + perJob);
            scratches[scratchCount++] = scratch;
        }
        // The array holds 16 scratches, so the last one takes any remainder: 10000 records on 32
        // threads make ranges of 313, and the sixteenth runs from 4695 to 10000.
        static_cast<MotionVectorRenderLoopScratch*>(scratches[scratchCount - 1])->endItem = count;
        // The quad was drawn with an orthographic setup, so the camera's view is set for the
        // objects.
        device.SetViewMatrix(context.worldToCamera);
        device.ExecuteAsync(scratchCount, &MotionVectorJob, scratches, loop, loop->sortFence);
        for (int32_t i = 0; i < scratchCount; ++i)
            scratches[i]->Release();
    }
    device.ReleaseAsyncCommandArg(loop);

    // Makes the camera's own target active again, with its separate depth buffer if it has one; a
    // null target means the back buffer.
    if (camera.GetTargetDepthBuffer() != nullptr)
    {
        RenderSurfaceBase* targetColor =
            target != nullptr ? target->GetColorSurface() : device.GetBackBufferColorSurface();
        RenderTexture::SetActive(1, &targetColor, camera.GetTargetDepthBuffer(), target, 0, -1, 0, 0);
    }
    else
        RenderTexture::SetActive(target);
    device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));
    TexturePropertyKey key(GetPropertyID("_CameraMotionVectorsTexture"));
    passContext.m_Properties.SetTexture(key, vectors);
    // Stores the very matrices this frame was drawn with, so that the next frame measures motion
    // from them.
    StoreMotionMatrices(camera, templ);
}
