/*
 * Draws prepared shadow maps and hands them to the lit shaders. In the forward loop, receiver
 * bounds are gathered per light, turned into job headers or maps already kept by the camera, drawn
 * by RenderShadowMap, bound light by light and finally released. Within one map each cascade, cube
 * face or spot cone is a split, whose casters are sorted and batched by ShadowMapRenderJob.
 * Matrices, viewport and built-in shader values live on the shared device, so the order of setting
 * them matters and the camera's view and projection are put back afterwards. A ForwardShadowMap
 * owns its texture until the map is marked as cached.
 */
#include "Runtime/Camera/ShadowMapRendering.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowLocalLightViews.h"
#include "Runtime/Camera/ShadowMapJobHeader.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/CommandBuffer/RenderingEvents.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Built-in values the lit and caster shaders read.
const int kBuiltinMatrixWorldToShadow0 = 6;
const int kBuiltinVectorLightPositionRange = 42;
const int kBuiltinVectorLightProjectionParams = 43;
// First of four consecutive slots, 48 to 51, addressed as this value plus 0 to 3. The sphere slots
// from 56 to 59 work the same way.
const int kBuiltinVectorShadowOffsets0 = 48;
const int kBuiltinVectorLightShadowData = 52;
const int kBuiltinVectorLightShadowBias = 53;
const int kBuiltinVectorLightSplitsNear = 54;
const int kBuiltinVectorLightSplitsFar = 55;
const int kBuiltinVectorShadowSplitSpheres0 = 56;
const int kBuiltinVectorShadowSplitSqRadii = 60;
const int kBuiltinVectorShadowCascadeScales = 61;

ProfilerMarker s_RenderShadowMapMarker(kProfilerCategoryRender, "Shadows.RenderShadowMap");
ProfilerMarker s_RenderJobMarker(kProfilerCategoryRender, "Shadows.RenderJob");
ProfilerMarker s_RenderJobDirMarker(kProfilerCategoryRender, "Shadows.RenderJobDir");
ProfilerMarker s_RenderJobPointMarker(kProfilerCategoryRender, "Shadows.RenderJobPoint");
ProfilerMarker s_RenderJobSpotMarker(kProfilerCategoryRender, "Shadows.RenderJobSpot");

// Writes the value and the dirty mark together. Code that writes to the value block directly has
// to see to the mark itself.
void SetBuiltinVector(GfxDevice& device, int index, float x, float y, float z, float w)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetVector(index, x, y, z, w);
    values.dirty = 1;
}
} // namespace

// Packs the draw order into one number, compared from the top: bit 63 two-sided, bits 40 to 61 the
// material's caster hash, bit 39 the winding, bits 24 to 38 the renderer's sorting key. Below that
// come sub-mesh and depth, or the first sub-mesh for a static batch. State that is costly to
// change sits high, so casters sharing it end up next to each other. RenderShadowCasters takes
// bits 39, 40 to 61 and 63 apart again, so both have to change together.
uint64_t MakeShadowCasterSortKey(const RenderNode& node, const ShadowCasterPass& pass, const Matrix4x4f& cullingMatrix)
{
    const StaticBatchInfo& batch = node.rendererData.staticBatchInfo;
    uint64_t key;
    // Static batches are ordered by their place in the batch and not by depth, which puts
    // neighbouring sub-meshes next to each other in the draw order.
    if (batch.subMeshCount != 0)
        key = uint64_t(batch.firstSubMesh) & 0x3FFFu;
    else
    {
        // Front to back from the camera within a material, so that early depth rejects hidden casters.
        const Vector4f clip = MultiplyPoint4(cullingMatrix, node.transformInfo.worldAABB.m_Center);
        // A w close to zero would blow up the divide, so such a caster gets depth 0. The clamp
        // keeps casters outside the camera's depth range within 14 bits: clip z 3 and w 4 give
        // 0.75, stored as 12287, and a depth of 1.8 is stored as 16383.
        float depth = std::fabs(clip.w) > 1e-7f ? clip.z / clip.w : 0.0f;
        depth = std::min(std::max(depth, 0.0f), 1.0f);
        key = uint64_t(depth * 16383.0f) | (uint64_t(uint32_t(pass.subMeshIndex) & 0xFFu) << 16);
    }
    key |= uint64_t(node.rendererData.sortingKey & 0x7FFFu) << 24;
    // The winding has a bit of its own because mirrored and unmirrored casters cannot share a
    // batch. The draw loop reads it back for SetWinding.
    key |= uint64_t((node.transformInfo.transformType >> 2) & 1u) << 39;
    key |= uint64_t(pass.material->m_ShadowCasterHash & 0x3FFFFFu) << 40;
    const uint32_t castingMode = (node.rendererData.flags & kRendererShadowCastingMask) >> kRendererShadowCastingShift;
    // Casting mode 2 sets the highest bit, which the draw loop reads as a request to draw both
    // sides.
    if (castingMode == 2)
        key |= uint64_t(1) << 63;
    return key;
}

// Writes one record per pass of the range, starting at records, and returns how many, so that the
// caller can advance. There has to be room for endPass - firstPass records. The node's passes get
// separate keys because their materials can differ.
int32_t MakeShadowCasterSortKeys(const ShadowCasterRange& range, const RenderNodeQueue& queue,
                                 const ShadowCasterPass* passes, const Matrix4x4f& cullingMatrix,
                                 ShadowCasterSortRecord* records)
{
    const RenderNode& node = queue.GetNode(uint32_t(range.nodeIndex));
    int32_t count = 0;
    for (int32_t p = range.firstPass; p < range.endPass; ++p)
        records[count++] = ShadowCasterSortRecord{MakeShadowCasterSortKey(node, passes[p], cullingMatrix),
                                                  uint32_t(range.nodeIndex), uint32_t(p)};
    return count;
}

// Collects the casters whose mask has the split's bit, sorts them by key and draws them in as few
// batches as their state allows. The split's view, projection and bias vector must be set on the
// device before. View, world matrix and bias vector return to their former values; the depth bias
// ends at 0 and the forced cull mode at -1.
void RenderShadowCasters(GfxDevice& device, int32_t splitIndex, const ShadowMapJobHeader& header,
                         ShaderPassContext& passContext)
{
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    dynamic_array<ShadowCasterSortRecord> records(kMemTempAlloc);
    // Sized for the case that the split sees the whole caster list. Ranges do not overlap, so
    // count cannot pass this size, and only the first count records are read.
    records.resize_uninitialized(header.casterPasses.size());
    int32_t count = 0;
    // A mask of 6 has bits 1 and 2 set: that caster is drawn in splits 1 and 2 and skipped in
    // split 0.
    for (size_t r = 0; r < header.casterRanges.size(); ++r)
        if ((header.casterSplitMasks[r] & (1u << splitIndex)) != 0)
            count +=
                MakeShadowCasterSortKeys(header.casterRanges[r], header.renderNodeQueue, header.casterPasses.data(),
                                         header.cullData.cullingMatrix, records.data() + count);
    // Leaves before any device state has changed, so there is nothing to restore.
    if (count == 0)
        return;
    std::sort(records.data(), records.data() + count,
              [](const ShadowCasterSortRecord& a, const ShadowCasterSortRecord& b) { return a.key < b.key; });

    device.SetGlobalDepthBias(1.0f, 1.0f);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const float* biasValues = values.vectors[kBuiltinVectorLightShadowBias];
    // A copy, because the loop overwrites the vector in the value block. Both the switch back from
    // thin casters and the final restore need the original z.
    const Vector4f bias(biasValues[0], biasValues[1], biasValues[2], biasValues[3]);
    DrawBatcher batcher(device, header.renderNodeQueue, false, true, false);
    // Keeps bits 39 to 63: winding, material hash and two-sidedness. Two keys that differ only
    // below them need no change of state and may share a batch.
    const uint64_t kStateBits = ~((uint64_t(1) << 39) - 1);
    uint64_t previousKey = 0;
    bool first = true, previousNoNormalBias = false, previousLODFade = false, twoSided = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const ShadowCasterSortRecord& record = records[size_t(i)];
        const RenderNode& node = header.renderNodeQueue.GetNode(record.nodeIndex);
        const ShadowCasterPass& caster = header.casterPasses[record.casterPass];
        const uint32_t type = node.rendererData.flags & kRendererTypeMask;
        // Trails, lines and particles are thin: pulling them in along their normals would erase them.
        const bool noNormalBias = type == kRendererTrail || type == kRendererLine || type == kRendererParticleSystem;
        const bool lodFade = node.lodFade > 0.0f;
        // Zero means the caster can join the current batch; any other value ends the batch and
        // says why. Differences are tested from the highest key bit down, so the most significant
        // change gives the reason. Normal bias and LOD fade are not part of the key and have to be
        // compared separately.
        int32_t reason = 0;
        if (first)
            reason = kFlushOther;
        else if ((record.key & kStateBits) == (previousKey & kStateBits))
            reason = noNormalBias != previousNoNormalBias || lodFade != previousLODFade
                         ? kFlushOther
                         : batcher.CanContinueBatch(node, node.customPropertyHash);
        else if (((record.key ^ previousKey) >> 63) != 0)
            reason = 9;
        else if ((((record.key ^ previousKey) >> 40) & 0x3FFFFFu) != 0)
            reason = 10;
        else if ((((record.key ^ previousKey) >> 39) & 1u) != 0)
            reason = kFlushWinding;
        else
            reason = kFlushOther;
        if (reason != 0)
        {
            // The pending draws belong to the old state, so they have to go out before bias,
            // winding, cull mode or pass change.
            batcher.Flush(reason);
            // Only the z component, the normal bias, differs between thin and other casters. It is
            // written again only when that changes, or when the previous state is unknown.
            if (first || noNormalBias != previousNoNormalBias)
            {
                values.SetVector(kBuiltinVectorLightShadowBias, bias.x, bias.y, noNormalBias ? 0.0f : bias.z, bias.w);
                values.dirty = 1;
            }
            batcher.SetLODFade(node.lodFade);
            batcher.SetWinding(((record.key >> 39) & 1u) != 0);
            // Two-sided casters come last in the sort: culling goes off once for all of them.
            const bool wantTwoSided = (record.key >> 63) != 0;
            if (wantTwoSided != twoSided)
            {
                device.SetForceCullMode(wantTwoSided ? 0 : -1);
                twoSided = wantTwoSided;
            }
            int32_t passIndex = 0;
            ShaderPass* pass = caster.shader->GetShadowCasterPass(caster.subShaderIndex, passIndex);
            if (pass == nullptr)
            {
                // The caster is left out, but parts of the state have already been changed for it.
                // Setting first makes the next caster go through the full setup even if its key
                // equals the previous one.
                first = true;
                continue;
            }
            batcher.PreparePass(passContext, *caster.material, caster.shader, *pass, node.batchFlags, false);
        }
        batcher.AddDraw(record.nodeIndex, uint32_t(caster.subMeshIndex));
        // The previous values are updated only after a draw was added, so comparisons run against
        // the last caster drawn and not against one that was skipped.
        previousKey = record.key;
        previousNoNormalBias = noNormalBias;
        previousLODFade = lodFade;
        first = false;
    }
    // The last batch is still pending when the loop ends and has to be drawn with the casters'
    // state, before the lines below restore the old one.
    batcher.Flush(kFlushOther);
    values.SetVector(kBuiltinVectorLightShadowBias, bias.x, bias.y, bias.z, bias.w);
    values.dirty = 1;
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(-1);
}

// Draws one split with what ExecuteSplit put into the scratch: the split index and a copy of the
// pass context. Wireframe is turned off meanwhile, because outlines alone would leave holes in the
// shadows, and then set back to what it was.
void ShadowMapRenderJob(GfxDeviceAsyncCommand::ArgScratch* base, const GfxDeviceAsyncCommand::Arg* arg)
{
    ProfilerMarkerScope scope(s_RenderJobMarker);
    ShadowMapJobHeaderScratch& scratch = *static_cast<ShadowMapJobHeaderScratch*>(base);
    const ShadowMapJobHeader& header = *static_cast<const ShadowMapJobHeader*>(arg);
    GfxDevice& device = *scratch.device;
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    {
        ProfilerMarkerScope lightScope(header.lightType == kLightDirectional ? s_RenderJobDirMarker
                                       : header.lightType == kLightPoint     ? s_RenderJobPointMarker
                                                                             : s_RenderJobSpotMarker);
        RenderShadowCasters(device, scratch.splitIndex, header, scratch.passContext);
    }
    device.SetWireframe(wireframe);
}

namespace
{
// Receivers look the map up where the device rasterised each caster: through the projection in the device's
// own form (its depth range and render-texture orientation), then into the split's tile.
Matrix4x4f DeviceWorldToShadow(GfxDevice& device, const Matrix4x4f& view, int32_t column, int32_t row, int32_t columns,
                               int32_t rows)
{
    Matrix4x4f worldToShadow;
    worldToShadow.SetIdentity();
    // Takes clip x and y from -1 to 1 into the tile's part of the map. In a 2 by 2 grid, column 1
    // and row 0 give 0.25x + 0.75 and 0.25y + 0.25: x covers 0.5 to 1 and y covers 0 to 0.5. Depth
    // is shared by the tiles and is only moved from -1 to 1 into 0 to 1.
    worldToShadow.Get(0, 0) = 0.5f / float(columns);
    worldToShadow.Get(1, 1) = 0.5f / float(rows);
    worldToShadow.Get(2, 2) = 0.5f;
    worldToShadow.Get(0, 3) = (0.5f + float(column)) / float(columns);
    worldToShadow.Get(1, 3) = (0.5f + float(row)) / float(rows);
    worldToShadow.Get(2, 3) = 0.5f;
    // The view is applied to a point first, then the projection, then the tile. The projection is
    // read from the device, so the caller must have set this split's projection before the call.
    worldToShadow *= device.GetDeviceProjectionMatrix();
    worldToShadow *= view;
    return worldToShadow;
}

// What the device stores for view depth d under its current projection is 0.5 + 0.5 * (clip z / w) of its
// own form of it: -x + y / d.
Vector4f DeviceDepthParams(GfxDevice& device, float bias)
{
    // At depth d the view z is -d and w is d, so z / w is -P22 + P23 / d; halving it and adding
    // 0.5 gives the two terms. For near 0.1 and far 100 in -1 to 1 form, x is about -1.001 and y
    // about -0.1001: d = 0.1 gives 0 and d = 100 gives 1. The projection in question must be
    // current on the device.
    const Matrix4x4f& deviceProjection = device.GetDeviceProjectionMatrix();
    return Vector4f(0.5f * deviceProjection.Get(2, 2) - 0.5f, 0.5f * deviceProjection.Get(2, 3), bias, 0.97f);
}

// One graphics job per split: its casters drawn by the device after the preparation's fence.
void ExecuteSplit(GfxDevice& device, ShadowMapJobHeader& header, int32_t split, ShaderPassContext& passContext)
{
    ShadowMapJobHeaderScratch* scratch =
        SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<ShadowMapJobHeaderScratch>(kMemTempJobAlloc);
    // The scratch takes its own copy of the context, since the caller goes on to raise events and
    // set up the next split with the original.
    scratch->passContext.CopyFrom(passContext);
    scratch->splitIndex = split;
    scratch->firstItem = 0;
    scratch->endItem = int32_t(header.casterRanges.size());
    GfxDeviceAsyncCommand::ArgScratch* scratches[1] = {scratch};
    // The draw job depends on prepareFence because it reads the caster lists and masks that the
    // preparation fills.
    device.ExecuteAsync(1, &ShadowMapRenderJob, scratches, &header, header.prepareFence);
    scratch->Release();
}

void ClearShadowMap(ShaderPassContext& passContext)
{
    // Everything no caster covers reads as far away: unshadowed.
    GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(1, 1, 1, 1), 1.0f, 0,
                          passContext);
}
} // namespace

// Finds the light's component through its instance ID. If the object is gone or is not a Light,
// the cast gives null, and RaiseLightEvent accepts that as no events.
RenderingEvents* GetLightEvents(const SharedLightData& light)
{
    Light* component = dynamic_cast<Light*>(Object::IDToPointer(light.ownerInstanceID));
    return component != nullptr ? &component->GetRenderingEvents() : nullptr;
}

void RaiseLightEvent(RenderingEvents* events, int32_t event, uint32_t mask, ShaderPassContext& passContext)
{
    // Most of the cost is avoided here: without command buffers for the event, no node queue is
    // built.
    if (events == nullptr || !events->HasCommandBuffers(event))
        return;
    RenderNodeQueue queue(kMemTempAlloc);
    ExecuteLightEventCommandBuffers(events, event, mask, passContext, queue);
}

// Takes a texture from the pool, sets the values shared by the light's splits and then draws the
// splits by light type. The null returns come before any device state is touched. On success the
// caller gets the texture and must return it to the pool or hand it on. The map remains the active
// render target with its viewport, so the caller has to set its own again.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext, uint32_t targetFlags)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (!HasGfxDevice() || pool == nullptr || header.width <= 0 || header.height <= 0)
        return nullptr;
    ProfilerMarkerScope scope(s_RenderShadowMapMarker);
    GfxDevice& device = GetGfxDevice();
    const SharedLightData& light = *header.light;
    const bool directional = header.lightType == kLightDirectional;
    const bool point = header.lightType == kLightPoint;

    RenderTextureDesc desc;
    desc.width = header.width;
    desc.height = header.height;
    desc.colorFormat = GraphicsFormat(header.format);
    // Only the deeper buffer on the devices that have it; the OpenGL ES and Metal ones take 16 bits.
    desc.depthFormat = kDepthFormat16;
    desc.dimension = header.isCube ? kTexDimCube : kTexDim2D;
    desc.flags = 0;
    RenderTexture* texture = pool->GetTempBuffer(desc);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Shadowmap");
    const TierGraphicsSettings* tier = GetActiveTierGraphicsSettings();
    const bool cascaded = tier != nullptr && tier->useCascadedShadowMaps;
    const bool comparing = header.format == kFormatShadowAuto;
    texture->SetFilterMode(comparing && (cascaded || light.shadows.m_Type > 1) ? 1 : 0);
    if (!texture->IsCreated() && !texture->Create())
    {
        // A texture that could not be created still came from the pool and goes back there.
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }
    const uint32_t allPasses = directional ? kShadowMapPassDirectionalCascades
                               : point     ? kShadowMapPassPointFaces
                                           : kShadowMapPassSpot;
    CompleteFence(header.prepareFence);
    RenderingEvents* events = GetLightEvents(light);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Clip depth from -1 to 1 is twice as long as from 0 to 1, so the same bias needs twice the
    // value: 0.05 becomes 0.1.
    const float depthRangeScale = caps.usesMinusOneToOneClipDepth ? 2.0f : 1.0f;

    // The fourth component tells the shaders which kind of vector this is: 0 for the direction
    // towards the light, 1 for a position.
    if (directional)
        SetBuiltinVector(device, kBuiltinVectorWorldSpaceLightPos0, -header.lightDirection.x, -header.lightDirection.y,
                         -header.lightDirection.z, 0);
    else
        SetBuiltinVector(device, kBuiltinVectorWorldSpaceLightPos0, header.lightPosition.x, header.lightPosition.y,
                         header.lightPosition.z, 1);
    if (point)
    {
        // The w component turns a distance into a fraction of the light's reach: with range 10 it
        // is 0.1, and a point 5 away gives 0.5.
        SetBuiltinVector(device, kBuiltinVectorLightPositionRange, header.lightPosition.x, header.lightPosition.y,
                         header.lightPosition.z, 1.0f / header.range);
        SetBuiltinVector(device, kBuiltinVectorLightShadowBias, header.bias * depthRangeScale, 0, 0, 0);
    }

    // The cube faces' views mirror the scene: the winding turns with them.
    device.SetUserBackfaceMode(point);
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const uint32_t flags = targetFlags | 0xCu;
    // Billboards face each light view, not the camera; the camera's parameters come back at the end.
    BillboardCameraParametersScope billboards(passContext.m_Keywords, device.GetBuiltinParamValues());

    if (directional)
    {
        RenderTexture::SetActive(texture, 0, -1, 0, flags);
        // One clear covers the tiles of all cascades. A tile that the loop skips stays clear and
        // reads as unshadowed.
        ClearShadowMap(passContext);
        RaiseLightEvent(events, kLightEventBeforeShadowMap, allPasses, passContext);
        const bool soft = header.shadowType == 2 && header.useCascadedShadowMaps &&
                          UsesSoftScreenSpaceShadows(header.hasShadows, header.hasSoftShadows, header.qualityShadows,
                                                     header.qualityShadowDistance);
        // The soft filter gets a larger normal bias: 0.4 becomes 1.46. Hard shadows, and maps that
        // are not collected in screen space, keep the plain value.
        const float normalBias = header.normalBias * (soft ? 3.65f : 1.0f);
        // At least one column, because the cell's position is divided by this number.
        const int32_t columns = std::max(header.gridColumns, 1);
        for (int32_t row = 0; row < header.gridRows; ++row)
            for (int32_t column = 0; column < columns; ++column)
            {
                // Cells are counted row by row: in a 2 by 2 grid, row 1 and column 0 is cascade 2.
                // Cells without an enabled cascade are skipped and keep the far-depth matrix from
                // the preparation.
                const int32_t k = row * columns + column;
                if (k >= header.cascadesUsed || !header.cascades[k].enabled)
                    continue;
                const ShadowCascadeInfo& cascade = header.cascades[k];
                // The projection has to be on the device before the world-to-shadow matrix and the
                // bias are worked out, because both read the device's own form of it back.
                device.SetProjectionMatrix(cascade.projection);
                device.SetViewMatrix(cascade.view);
                billboards.Override(false, cascade.view, Vector3f(0, 0, 0));
                UpdateDeviceFrustumPlanes(device);
                header.worldToShadow[k] =
                    DeviceWorldToShadow(device, cascade.view, column, row, columns, std::max(header.gridRows, 1));
                const Matrix4x4f& deviceProjection = device.GetDeviceProjectionMatrix();
                // Turns the bias from world units into clip depth. With a depth range of 100 in -1
                // to 1 form the element is -0.02, so a bias of 0.05 becomes 0.001; the element's
                // sign follows the direction of the device's depth. The normal bias is scaled by
                // the larger side of a texel, so cascades with coarser texels push casters in
                // further.
                SetBuiltinVector(device, kBuiltinVectorLightShadowBias, -header.bias * deviceProjection.Get(2, 2), 1,
                                 normalBias * std::max(cascade.texelSize.x, cascade.texelSize.y), 0);
                const RectInt tile(column * header.tileWidth, row * header.tileHeight, header.tileWidth,
                                   header.tileHeight);
                device.SetViewport(tile);
                // A single cascade keeps a border of clear texels, so that clamped lookups beyond the map are
                // lit.
                if (header.cascadeCount == 1)
                    device.SetScissorRect(RectInt(tile.x + 1, tile.y + 1, tile.width - 2, tile.height - 2));
                RaiseLightEvent(events, kLightEventBeforeShadowMapPass, kShadowMapPassDirectionalCascade0 << k,
                                passContext);
                // The viewport, matrices and bias of this tile have to be set by now, since the
                // split draws with the device's current values.
                ExecuteSplit(device, header, k, passContext);
                RaiseLightEvent(events, kLightEventAfterShadowMapPass, kShadowMapPassDirectionalCascade0 << k,
                                passContext);
                // Turned off within the same pass of the loop, so that the one-texel border does
                // not cut later draws.
                if (header.cascadeCount == 1)
                    device.DisableScissor();
            }
    }
    else if (point)
    {
        for (int32_t face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(texture, 0, face, 0, flags);
            device.SetViewport(RectInt(0, 0, header.width, header.height));
            // Each face is a render target of its own, so the clear is repeated per face.
            ClearShadowMap(passContext);
            // Raised once per map, and only after face 0 is bound and cleared, so that the
            // commands draw into the map and their result is not wiped.
            if (face == 0)
                RaiseLightEvent(events, kLightEventBeforeShadowMap, allPasses, passContext);
            device.SetProjectionMatrix(header.faceProjection[face]);
            device.SetViewMatrix(header.faceView[face]);
            billboards.Override(false, header.faceView[face], Vector3f(0, 0, 0));
            UpdateDeviceFrustumPlanes(device);
            // Worked out once, right after face 0's projection reached the device. The header
            // keeps the result, and RenderForwardShadowMap copies it into the map for the
            // receivers.
            if (face == 0)
            {
                header.lightProjectionParams = DeviceDepthParams(device, header.bias);
                const Vector4f& p = header.lightProjectionParams;
                SetBuiltinVector(device, kBuiltinVectorLightProjectionParams, p.x, p.y, p.z, p.w);
            }
            RaiseLightEvent(events, kLightEventBeforeShadowMapPass, 1u << face, passContext);
            ExecuteSplit(device, header, face, passContext);
            RaiseLightEvent(events, kLightEventAfterShadowMapPass, 1u << face, passContext);
        }
    }
    else
    {
        RenderTexture::SetActive(texture, 0, -1, 0, flags);
        device.SetViewport(RectInt(0, 0, header.width, header.height));
        ClearShadowMap(passContext);
        RaiseLightEvent(events, kLightEventBeforeShadowMap, allPasses, passContext);
        device.SetProjectionMatrix(header.spotProjection);
        device.SetViewMatrix(header.spotView);
        billboards.Override(false, header.spotView, Vector3f(0, 0, 0));
        UpdateDeviceFrustumPlanes(device);
        // The single view fills the map, so it is cell 0 of a 1 by 1 grid and x and y simply go
        // from -1 to 1 into 0 to 1. This replaces the matrix the preparation job worked out.
        header.worldToShadow[0] = DeviceWorldToShadow(device, header.spotView, 0, 0, 1, 1);
        // A spot light's bias is in clip depth before the divide: it shrinks with the distance.
        SetBuiltinVector(device, kBuiltinVectorLightShadowBias,
                         header.bias * depthRangeScale * (caps.usesReverseZ ? -1.0f : 1.0f), 0, 0, 0);
        RaiseLightEvent(events, kLightEventBeforeShadowMapPass, kShadowMapPassSpot, passContext);
        ExecuteSplit(device, header, 0, passContext);
        RaiseLightEvent(events, kLightEventAfterShadowMapPass, kShadowMapPassSpot, passContext);
    }
    device.SetUserBackfaceMode(false);
    // Raised while the last split's matrices and the map are still set, so the commands can go on
    // drawing into it. The camera's matrices come back only afterwards.
    RaiseLightEvent(events, kLightEventAfterShadowMap, allPasses, passContext);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    // The device's frustum planes follow from its matrices and have to be updated after the
    // camera's come back.
    UpdateDeviceFrustumPlanes(device);
    return texture;
}

// Draws the header's map and copies what the receivers need into map. On false, map.texture is
// null, which BindForwardShadowMap treats as unshadowed.
bool RenderForwardShadowMap(RenderLoopContext& context, ShadowMapJobHeader& header, ForwardShadowMap& map)
{
    map.texture = nullptr;
    if (context.camera == nullptr || !HasGfxDevice())
        return false;
    // The job fills casterRanges and lightType, so this thread waits before it reads them. An
    // empty range list then saves taking a texture for a map nobody casts into.
    CompleteFence(header.prepareFence);
    if (header.casterRanges.empty())
        return false;
    const Camera& camera = *context.camera;
    RenderTexture* previous = camera.GetCurrentTargetTexture();
    RenderTexture* texture = RenderShadowMap(header, GetCameraRenderPassContext(), 0);
    GfxDevice& device = GetGfxDevice();
    // Target and viewport are set back before the result is checked, so a failed map leaves them
    // right as well.
    RenderTexture::SetActive(previous);
    SetViewportFromRect(device, context.cameraPixelRect);
    if (texture == nullptr)
        return false;
    const bool directional = header.lightType == kLightDirectional;
    const int32_t splitCount = directional ? header.cascadeCount : 1;
    map.cascadeCount = splitCount;
    map.width = header.width;
    map.height = header.height;
    map.range = header.range;
    // Copied after the draw, because RenderShadowMap writes the point light's depth parameters.
    // The same holds for the world-to-shadow matrices below, which it rebuilds in the device's
    // form.
    map.projectionParams = header.lightProjectionParams;
    map.lightPosition = header.lightPosition;
    for (int32_t k = 0; k < 4; ++k)
    {
        map.worldToShadow[k] = header.worldToShadow[k];
        map.splitSpheres[k] = header.splitSpheres[k];
    }
    for (int32_t k = 0; k < 5; ++k)
        map.splitDistances[k] = header.splitDistances[k];
    map.texture = texture;
    return true;
}

void SetCascadedShadowShaderParams(const Matrix4x4f worldToShadow[4], int32_t cascadeCount,
                                   const float splitDistances[5], const Vector4f splitSpheres[4],
                                   ShaderPassContext& context, GfxDevice& device)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Starts at 1 because BindForwardShadowMap sets matrix 0 for every light type. The matrices go
    // straight into the value block; the vector writes that follow also set the dirty mark for
    // them.
    for (int32_t k = 1; k < 4; ++k)
        values.matrices[kBuiltinMatrixWorldToShadow0 + k] = worldToShadow[k];
    // Cascade k reaches from distance k to distance k + 1. Distances 0, 10, 30, 70 and 150 give
    // the near values 0, 10, 30, 70 and the far values 10, 30, 70, 150.
    SetBuiltinVector(device, kBuiltinVectorLightSplitsNear, splitDistances[0], splitDistances[1], splitDistances[2],
                     splitDistances[3]);
    SetBuiltinVector(device, kBuiltinVectorLightSplitsFar, splitDistances[1], splitDistances[2], splitDistances[3],
                     splitDistances[4]);
    float scales[4];
    for (int32_t k = 0; k < 4; ++k)
    {
        const Vector4f& sphere = splitSpheres[k];
        SetBuiltinVector(device, kBuiltinVectorShadowSplitSpheres0 + k, sphere.x, sphere.y, sphere.z, sphere.w);
        const Matrix4x4f& m = worldToShadow[k];
        // The length of the matrix's first column says how far one world unit along x reaches in
        // the map. Lengths of 0.08 for cascade 0 and 0.02 for cascade 1 give a ratio of about 4
        // below. The small addend keeps the divisions valid for an unused cascade, whose far-depth
        // matrix has a length of 0.
        scales[k] =
            std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0)) + 1e-6f;
    }
    // The spheres' w components once more, gathered in one vector so that the four can be compared
    // together.
    SetBuiltinVector(device, kBuiltinVectorShadowSplitSqRadii, splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w,
                     splitSpheres[3].w);
    SetBuiltinVector(device, kBuiltinVectorShadowCascadeScales, 1.0f, scales[0] / scales[1], scales[0] / scales[2],
                     scales[0] / scales[3]);
    if (cascadeCount < 2)
        context.m_Keywords.Enable(kShadowKeywordSingleCascade);
    else
        context.m_Keywords.Disable(kShadowKeywordSingleCascade);
}

// Sets the texture, keywords and built-in values through which the lit shaders read one light's
// map. It has to be called again when the light changes, since lights share the same slots.
void BindForwardShadowMap(const ForwardShadowMap& map, ShaderPassContext& context, GfxDevice& device)
{
    if (map.texture == nullptr)
    {
        // Without a texture only the keywords are cleared. The other values keep their old
        // content.
        ClearShadowKeywords(context.m_Keywords);
        return;
    }
    TexturePropertyKey key(GetPropertyID("_ShadowMapTexture"));
    context.m_Properties.SetTexture(key, map.texture);
    const Vector4f data = ComputeLightShadowData(0, map.strength, 0, 0);
    SetBuiltinVector(device, kBuiltinVectorLightShadowData, data.x, data.y, data.z, data.w);
    device.GetBuiltinParamValues().matrices[kBuiltinMatrixWorldToShadow0] = map.worldToShadow[0];
    SetShadowKeywords(context.m_Keywords, map.lightType, map.shadowType, 0, map.screenSpace, false);
    // The collected texture already holds the attenuation per pixel.
    if (map.screenSpace)
        return;
    if (map.lightType == kLightDirectional)
        SetCascadedShadowShaderParams(map.worldToShadow, map.cascadeCount, map.splitDistances, map.splitSpheres,
                                      context, device);
    else
    {
        // A local light's one map holds everything in its reach.
        SetBuiltinVector(device, kBuiltinVectorLightSplitsNear, -1e30f, 0, 0, 0);
        SetBuiltinVector(device, kBuiltinVectorLightSplitsFar, 1e30f, 0, 0, 0);
    }
    if (map.lightType == kLightPoint)
    {
        SetBuiltinVector(device, kBuiltinVectorLightPositionRange, map.lightPosition.x, map.lightPosition.y,
                         map.lightPosition.z, 1.0f / map.range);
        const Vector4f& p = map.projectionParams;
        SetBuiltinVector(device, kBuiltinVectorLightProjectionParams, p.x, p.y, p.z, p.w);
    }
    // Half a texel in texture coordinates: a width of 1024 gives about 0.00049. A size of 0, as a
    // cached map without a texture has, gives no offset instead of a division by zero.
    const float ox = map.width > 0 ? 0.5f / float(map.width) : 0.0f;
    const float oy = map.height > 0 ? 0.5f / float(map.height) : 0.0f;
    // The four offsets are the corners of a one-texel square around the lookup point.
    SetBuiltinVector(device, kBuiltinVectorShadowOffsets0 + 0, -ox, -oy, 0, 0);
    SetBuiltinVector(device, kBuiltinVectorShadowOffsets0 + 1, ox, -oy, 0, 0);
    SetBuiltinVector(device, kBuiltinVectorShadowOffsets0 + 2, -ox, oy, 0, 0);
    SetBuiltinVector(device, kBuiltinVectorShadowOffsets0 + 3, ox, oy, 0, 0);
}

namespace
{
bool UsesScreenSpaceCascades()
{
    const TierGraphicsSettings* tier = GetActiveTierGraphicsSettings();
    return tier != nullptr && tier->useCascadedShadowMaps;
}

// The light's map read into the camera's screen-space shadow texture, which takes the map's place; false (no
// texture) when nothing was collected.
bool CollectForwardShadows(RenderLoopContext& context, ForwardShadowMap& map)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    const SharedLightData& light = *map.header->light;
    // The collection's own context: the camera's values with the light's map and cascades bound.
    ShaderPassContext collect(kMemTempAlloc);
    collect.CopyFrom(GetCameraRenderPassContext());
    camera.SetupRender(collect, nullptr, 0);
    // map.screenSpace must still be false here. Otherwise the binding would stop before the
    // cascade values that the collection works with.
    BindForwardShadowMap(map, collect, device);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t projection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
    map.texture = CollectScreenSpaceShadows(camera, light, map.texture, map.shadowType, projection, collect, 0);
    // Set only after the collection, so that later bindings treat the texture as attenuation per
    // pixel and leave out the cascades.
    map.screenSpace = map.texture != nullptr;
    // The collection draws into a target of its own, so the camera's target and viewport are set
    // again, whether or not it gave a texture.
    RenderTexture::SetActive(camera.GetCurrentTargetTexture());
    SetViewportFromRect(device, context.cameraPixelRect);
    return map.texture != nullptr;
}

// Shared by freshly drawn and cached maps, so that both bind alike. For a drawn map,
// RenderForwardShadowMap then writes position and range again from the header.
void SetMapLight(ForwardShadowMap& map, const SharedLightData& light)
{
    map.lightType = light.type;
    map.shadowType = light.shadows.m_Type;
    map.strength = light.shadows.m_Strength;
    map.lightPosition = light.localToWorld.GetPosition();
    map.range = light.range;
}

// The map this camera drew for the light earlier in its render, as the loop binds it.
void TakeCachedMap(ForwardShadowMap& map, const PersistentShadowMap& entry, const SharedLightData& light)
{
    // Fills the map without a header. The null header makes RenderForwardShadowMaps pass over it,
    // and the cached mark keeps the release from returning the camera's texture to the pool.
    SetMapLight(map, light);
    map.cached = true;
    map.texture = entry.shadowMap;
    map.cascadeCount = entry.cascadeCount;
    map.width = entry.shadowMap != nullptr ? entry.shadowMap->GetDataWidth() : 0;
    map.height = entry.shadowMap != nullptr ? entry.shadowMap->GetDataHeight() : 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        map.worldToShadow[k] = entry.worldToShadow[k];
        map.splitSpheres[k] = entry.splitSpheres[k];
    }
    for (int32_t k = 0; k < 5; ++k)
        map.splitDistances[k] = entry.splitDistances[k];
    // A directional light's cascades are kept as the texture collected from them.
    map.screenSpace = light.type == kLightDirectional && UsesScreenSpaceCascades();
    // A point light's depth parameters are the device's form of its faces' projection.
    if (light.type == kLightPoint && HasGfxDevice())
    {
        // The cache entry holds no depth parameters, so they are worked out again from the light.
        // Face 0's projection is put on the device just long enough to read its device form, and
        // the former one is restored.
        GfxDevice& device = GetGfxDevice();
        const Matrix4x4f saved = device.GetProjectionMatrix();
        PointLightShadowFaces faces;
        CalculatePointLightShadowFaces(map.lightPosition, light.range, light.shadows.m_NearPlane, faces);
        device.SetProjectionMatrix(faces.projection[0]);
        map.projectionParams = DeviceDepthParams(device, light.shadows.m_Bias);
        device.SetProjectionMatrix(saved);
    }
}

// Looks for a map this camera already has for the light, by instance ID, and starts a preparation
// only if there is none. True means that a texture is there or a header is waiting to be drawn.
bool PrepareForwardShadowMap(CullResults& results, const VisibleLight& light, PersistentShadowMaps* cache,
                             const MinMaxAABB& receivers, ForwardShadowMap& map)
{
    if (const PersistentShadowMap* entry = FindPersistentShadowMap(cache, light.light->ownerInstanceID))
    {
        TakeCachedMap(map, *entry, *light.light);
        return true;
    }
    // Gives flat receivers some thickness: a ground plane from y 0 to 0 becomes -0.01 to 0.01. An
    // empty infinite box stays empty, so PrepareShadowMap still turns it down.
    const Vector3f grow(0.01f, 0.01f, 0.01f);
    const MinMaxAABB bounds(receivers.m_Min - grow, receivers.m_Max + grow);
    map.header = PrepareShadowMap(results, light, &bounds);
    return map.header != nullptr;
}

// Two opposite corners are enough to take in the whole box. The box being added must not be an
// empty one, as its corners are infinite.
void Grow(MinMaxAABB& into, const MinMaxAABB& box)
{
    into.Encapsulate(box.m_Min);
    into.Encapsulate(box.m_Max);
}

MinMaxAABB EmptyBox()
{
    const float inf = std::numeric_limits<float>::infinity();
    return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
}

// Keeps one record per light, found by the VisibleLight's address, and widens its bounds with each
// receiver. The addresses must therefore stay valid until the maps are prepared.
void AddOtherReceiver(ForwardShadowMaps& maps, const VisibleLight& light, const MinMaxAABB& bounds,
                      const Matrix4x4f& worldToCamera, float shadowDistance)
{
    for (ForwardShadowMaps::Receivers& record : maps.others)
        if (record.light == &light)
        {
            Grow(record.bounds, bounds);
            return;
        }
    if (light.lightType != kLightDirectional)
    {
        const float range = light.lightType == kLightRectangle || light.lightType == kLightDisc ? light.light->areaRange
                                                                                                : light.light->range;
        // The camera looks along negative z, hence the sign. A light at depth 60 with range 10 and
        // a shadow distance of 40 is left out, since its nearest reach is 50. With range 25 that
        // would be 35, and it is kept.
        const float depth = -worldToCamera.MultiplyPoint3(light.light->localToWorld.GetPosition()).z;
        if (depth - range > shadowDistance)
            return;
    }
    maps.others.push_back(ForwardShadowMaps::Receivers{&light, bounds});
}
} // namespace

// Called for one receiver after another to build up, per light, the bounds that need shadows. The
// first shadowed main light met takes the main place; a different one met later goes to the
// others. Additional pixel lights are added only when collectOthers is set.
void AddForwardShadowReceivers(ForwardShadowMaps& maps, const MinMaxAABB& receiverBounds,
                               const ForwardLightRecord& lights, bool collectOthers, const Matrix4x4f& worldToCamera,
                               float shadowDistance)
{
    const VisibleLight* main = lights.mainLight;
    if (main != nullptr && main->light->shadows.m_Type != 0)
    {
        if (maps.mainLight == nullptr || maps.mainLight == main)
        {
            // The bounds start empty only when the place is first taken. Later receivers of the
            // same light widen them.
            if (maps.mainLight == nullptr)
                maps.mainBounds = EmptyBox();
            Grow(maps.mainBounds, receiverBounds);
            maps.mainLight = main;
        }
        else
            AddOtherReceiver(maps, *main, receiverBounds, worldToCamera, shadowDistance);
    }
    if (!collectOthers)
        return;
    const VisibleLight* const* additive = lights.GetLights();
    for (int32_t i = 0; i < lights.pixelLightCount; ++i)
    {
        const VisibleLight& light = *additive[i];
        // Leaves out lights without shadows, the light that already has the main place, lights
        // without a shadow slot, which have no entry to keep a map in, and area lights, for which
        // PrepareShadowMap makes no map.
        if (light.light->shadows.m_Type == 0 || &light == maps.mainLight || light.shadowSlot < 0 ||
            light.lightType == kLightRectangle || light.lightType == kLightDisc)
            continue;
        AddOtherReceiver(maps, light, receiverBounds, worldToCamera, shadowDistance);
    }
}

// Turns the gathered bounds into cached maps or running preparation jobs. It draws nothing, so the
// jobs of several lights can run side by side until RenderForwardShadowMaps waits for them.
void PrepareForwardShadowMaps(RenderLoopContext& context, CullResults& results, ForwardShadowMaps& maps)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadows == 0)
        return;
    PersistentShadowMaps* cache = context.camera != nullptr ? context.camera->GetPersistentShadowMaps() : nullptr;
    // The main light keeps its place only with a map.
    if (maps.mainLight != nullptr &&
        !PrepareForwardShadowMap(results, *maps.mainLight, cache, maps.mainBounds, maps.main))
        maps.mainLight = nullptr;
    // One entry per shadowed light, so that a light's shadowSlot is its index. Entries that stay
    // at their defaults have no texture and bind as unshadowed.
    maps.local.resize_initialized(results.shadowedLights.size(), ForwardShadowMap());
    // The slot is checked against the array before it is used as an index. Directional lights
    // among the others get no map here, since the local entries are for lights with a limited
    // reach.
    for (const ForwardShadowMaps::Receivers& record : maps.others)
        if (record.light->shadowSlot >= 0 && size_t(record.light->shadowSlot) < maps.local.size() &&
            record.light->lightType != kLightDirectional)
            PrepareForwardShadowMap(results, *record.light, cache, record.bounds,
                                    maps.local[size_t(record.light->shadowSlot)]);
}

void RenderForwardShadowMaps(RenderLoopContext& context, ForwardShadowMaps& maps)
{
    PersistentShadowMaps* cache = context.camera != nullptr ? context.camera->GetPersistentShadowMaps() : nullptr;
    auto render = [&](ForwardShadowMap& map)
    {
        // Null for cached maps, which are finished, and for lights whose preparation gave nothing.
        if (map.header == nullptr)
            return;
        const SharedLightData& light = *map.header->light;
        SetMapLight(map, light);
        if (!RenderForwardShadowMap(context, *map.header, map))
            return;
        // For a directional light with screen-space cascades the collected texture takes the map's
        // place. If the collection gives none, map.texture is null and nothing goes into the
        // cache.
        if (map.lightType == kLightDirectional && UsesScreenSpaceCascades() && !CollectForwardShadows(context, map))
            return;
        if (cache == nullptr)
            return;
        // The camera keeps the map for its later passes and hands it back when its render ends.
        PersistentShadowMap entry;
        // Taken after the collection, so for such a directional light the cache keeps the
        // collected texture. TakeCachedMap relies on this when it sets screenSpace.
        entry.shadowMap = map.texture;
        entry.cascadeCount = map.header->lightType == kLightDirectional ? map.header->cascadeCount : 1;
        for (int32_t k = 0; k < 4; ++k)
        {
            entry.worldToShadow[k] = map.worldToShadow[k];
            entry.splitSpheres[k] = map.header->splitSpheres[k];
        }
        for (int32_t k = 0; k < 5; ++k)
            entry.splitDistances[k] = map.header->splitDistances[k];
        AddPersistentShadowMap(cache, entry, light.ownerInstanceID);
        // Set only after the texture has gone to the camera's cache. From here on
        // ReleaseForwardShadowMap may forget the pointer but not give the texture back; without
        // the mark it would be released twice.
        map.cached = true;
    };
    render(maps.main);
    for (ForwardShadowMap& map : maps.local)
        render(map);
}

void ReleaseForwardShadowMaps(ForwardShadowMaps& maps)
{
    ReleaseForwardShadowMap(maps.main);
    for (ForwardShadowMap& map : maps.local)
        ReleaseForwardShadowMap(map);
    maps.local.clear();
}

// Works for a map in any state: prepared but not drawn, drawn, cached or unused. The header goes
// first, which waits for its jobs. Both pointers end up null, so a second call does nothing.
void ReleaseForwardShadowMap(ForwardShadowMap& map)
{
    ReleaseShadowMapJobHeader(map.header);
    if (map.texture == nullptr)
        return;
    // Only a texture this map still owns goes back to the pool. One kept by the camera is just
    // forgotten here.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr(); pool != nullptr && !map.cached)
        pool->ReleaseTempBuffer(map.texture);
    map.texture = nullptr;
}
