/*
 * Prepares the shadow map of one visible light in two halves, one on the calling thread and one in
 * a job. PrepareShadowMap turns away lights that need no map, gathers culling results, settings,
 * render nodes and the map's size into a counted header, then kicks ShadowMapPrepareJob. The job
 * copies the light's values, lists the shadow-caster passes with their boxes and branches to the
 * directional, spot or point fit. Caster ranges, boxes and split masks run in parallel, so one
 * index means the same caster in the three arrays. ReleaseShadowMapJobHeader waits for the jobs
 * before it drops the caller's reference.
 */
#include "Runtime/Camera/ShadowMapJobHeader.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowLocalLightViews.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"

#include <algorithm>
#include <limits>

namespace
{
ProfilerMarker s_PrepareMarker(kProfilerCategoryRender, "Shadows.PrepareShadowmap");
ProfilerMarker s_PrepareJobMarker(kProfilerCategoryRender, "Shadows.PrepareShadowmapJob");

// Recognises only a box that was never grown: a minimum of +infinity on the three axes, or a
// maximum of -infinity. A flat box or a single point counts as filled, so one thin caster still
// gets a map.
bool IsEmpty(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

// A sample through a zero matrix lands at the far depth, so a disabled cascade shadows nothing.
Matrix4x4f JobFarDepthMatrix(bool reversedZ)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = 0.0f;
    // With w fixed at 1 and the other rows without x, y or z terms, the result no longer depends
    // on the point: (5, 2, 9) gives (0, 0, 0, 1), or (0, 0, 1, 1) with reversedZ. The divide by w
    // stays valid.
    m.Get(3, 3) = 1.0f;
    if (reversedZ)
        m.Get(2, 3) = 1.0f;
    return m;
}

// Drops the reference that PrepareShadowMap took for the jobs. It is a job of its own so that
// ShadowMapPrepareJob holds no release and can also be called directly when there is no job queue.
void ReleaseHeaderJob(void* userData)
{
    static_cast<ShadowMapJobHeader*>(userData)->Release();
}

// Fits the cascades around the caster boxes first and culls the casters against the fitted
// cascades second, since the cull takes the fit as input. Results go back into the header: tile
// grid, cascade views, spheres, matrices, plane sets and one mask per caster.
void PrepareDirectional(ShadowMapJobHeader& header, const dynamic_array<AABB>& boxes)
{
    const ShadowCullData& cull = header.cullData;
    const SharedLightData& light = *header.light;
    DirectionalCascadeFitInput in{};
    // The axes are normalised because the light's transform may carry scale, which would otherwise
    // stretch the fit. The same three vectors feed the cull further down, so both work in one
    // light space.
    in.lightRight = Normalize(light.localToWorld.GetAxisX());
    in.lightUp = Normalize(light.localToWorld.GetAxisY());
    in.lightForward = Normalize(light.localToWorld.GetAxisZ());
    // Without a fit box the header keeps what the job set before: far-depth matrices and
    // cascadesUsed at 0. RenderShadowMap then skips each tile and the map stays clear.
    if (!ComputeShadowCasterFitBox(boxes.data(), int32_t(boxes.size()), cull.cameraCullingPlanes, true, in.casterBox))
        return;
    in.casterBounds = header.casterBounds;
    in.inverseCullingMatrix = cull.inverseCullingMatrix;
    in.cameraProjection = cull.cameraProjection;
    in.cameraToWorld = cull.cameraToWorld;
    in.nearPlane = cull.nearPlane;
    in.farPlane = cull.farPlane;
    in.shadowDistance = cull.shadowDistance;
    in.fieldOfView = cull.fieldOfView;
    in.orthographic = cull.orthographic;
    in.shadowProjection = header.shadowProjection;
    in.nearPlaneOffset = header.nearPlaneOffset;
    in.reversedZ = header.reversedZ;
    in.cascadeCount = header.cascadeCount;
    for (int i = 0; i < 5; ++i)
        in.splitFractions[i] = header.splitFractions[i];
    in.width = header.width;
    in.height = header.height;
    DirectionalCascadeFit fit;
    FitDirectionalShadowCascades(in, fit);

    CascadeCasterCullInput cascadeInput{};
    for (int i = 0; i < 6; ++i)
        cascadeInput.shadowCullingPlanes[i] = cull.shadowCullingPlanes[i];
    cascadeInput.inverseCullingMatrix = cull.inverseCullingMatrix;
    cascadeInput.cameraPosition = cull.cameraPosition;
    cascadeInput.orthographic = cull.orthographic;
    cascadeInput.nearPlane = cull.nearPlane;
    cascadeInput.farPlane = cull.farPlane;
    cascadeInput.shadowDistance = cull.shadowDistance;
    cascadeInput.lightRight = in.lightRight;
    cascadeInput.lightUp = in.lightUp;
    cascadeInput.lightForward = in.lightForward;
    cascadeInput.shadowProjection = header.shadowProjection;
    CascadeCasterPlanes splitPlanes;
    // Writes one mask byte per box straight into casterSplitMasks. The array must already have as
    // many entries as boxes, which the job ensures by sizing it before it calls here.
    CullCastersByCascades(cascadeInput, fit, header.cascadeCount, boxes.data(), int32_t(boxes.size()),
                          header.casterSplitMasks.data(), splitPlanes);
    // Split 0 already holds the light's own culling planes from PrepareShadowMap, so cascade j
    // goes to split j + 1: cascade 0 fills split 1, cascade 3 fills split 4. The second condition
    // keeps the index inside the splits array.
    for (int j = 0; j < 4 && j + 1 < kMaxShadowCullSplits; ++j)
    {
        ShadowCullSplit& split = header.cullData.splits[j + 1];
        split.planeCount = splitPlanes.counts[j];
        for (int p = 0; p < splitPlanes.counts[j]; ++p)
            split.planes[p] = splitPlanes.planes[j][p];
    }

    header.gridColumns = fit.gridColumns;
    header.gridRows = fit.gridRows;
    header.tileWidth = fit.tileWidth;
    header.tileHeight = fit.tileHeight;
    header.cascadesUsed = fit.cascadesUsed;
    for (int k = 0; k < 4; ++k)
    {
        header.cascades[k] = fit.cascades[k];
        header.splitSpheres[k] = fit.splitSpheres[k];
        // Only enabled cascades within the count replace the far-depth matrix. With a cascadeCount
        // of 2, entries 2 and 3 keep it, so a lookup through them has a defined result.
        if (k < header.cascadeCount && fit.cascades[k].enabled)
            header.worldToShadow[k] = fit.worldToShadow[k];
    }
}

// For a point light the split index is the cube face: bit 3 of a caster's mask stands for face 3.
// A caster that crosses an edge of the cube has several bits set and is drawn once into each of
// those faces.
void PreparePoint(ShadowMapJobHeader& header, const dynamic_array<AABB>& boxes)
{
    PointLightShadowFaces faces;
    CalculatePointLightShadowFaces(header.lightPosition, header.range, header.nearPlane, faces);
    for (int face = 0; face < 6; ++face)
    {
        header.faceView[face] = faces.view[face];
        header.faceProjection[face] = faces.projection[face];
        header.faceDirection[face] = faces.direction[face];
    }
    CullCastersByCubeFaces(faces, boxes.data(), int32_t(boxes.size()), header.casterSplitMasks.data());
}

// Does no culling of its own: the masks keep their starting value of 1, so split 0 draws the whole
// caster list. RenderShadowMap later writes a matrix built from the device's projection over
// worldToShadow[0].
void PrepareSpot(ShadowMapJobHeader& header)
{
    const SharedLightData& light = *header.light;
    header.worldToShadow[0] =
        CalculateSpotLightShadowMatrices(light.worldToLocal, light.spotCotangent, header.range, header.nearPlane,
                                         header.reversedZ, header.spotView, header.spotProjection);
}
} // namespace

// The reference keeps the light's data alive while the job reads it, even if the light goes away
// during the frame. The destructor gives it back.
ShadowMapJobHeader::ShadowMapJobHeader(MemLabelId label, SharedLightData& lightData)
    : GfxDeviceAsyncCommand::Arg(label), light(&lightData)
{
    light->AddRef();
    const float inf = std::numeric_limits<float>::infinity();
    // Inverted infinite bounds: the first point added becomes both corners, and IsEmpty recognises
    // the box until then.
    casterBounds = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    // The w component is handed to the shaders as the squared radius. No squared distance lies
    // below -infinity, so a sphere that no cascade fills contains no point.
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0, 0, 0, -inf);
    for (Matrix4x4f& m : worldToShadow)
        for (float& value : m.m_Data)
            value = 0.0f;
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    light->Release();
}

// Gives at most one pass per material slot and passes over slots without a material, a usable
// shader or a shadow-caster pass. The range is half open: three slots of which one has no caster
// pass, appended when passes already holds 10 entries, give firstPass 10 and endPass 12. A node
// without passes adds no range, so ranges are never empty.
bool AddShadowCasterPasses(dynamic_array<ShadowCasterRange>& ranges, dynamic_array<ShadowCasterPass>& passes,
                           const RenderNode& node, int32_t nodeIndex)
{
    const int32_t first = int32_t(passes.size());
    const StaticBatchInfo& batch = node.rendererData.staticBatchInfo;
    for (int32_t slot = 0; slot < node.materialCount; ++slot)
    {
        const SharedMaterialData* material =
            node.materials != nullptr ? node.materials[slot].sharedMaterialData : nullptr;
        Shader* shader = material != nullptr ? material->m_Shader : nullptr;
        if (shader == nullptr || shader->GetShaderImpl() == nullptr)
            continue;
        // Only the existence of the pass counts here. Its index is dropped, and
        // RenderShadowCasters looks the pass up again from the stored shader and sub-shader.
        const int32_t subShader = shader->GetShaderImpl()->GetActiveSubShaderIndex();
        int32_t passIndex = 0;
        if (subShader < 0 || shader->GetShadowCasterPass(subShader, passIndex) == nullptr)
            continue;
        // Slots beyond a static batch's sub-meshes draw its last one again. With firstSubMesh 4
        // and subMeshCount 2, slots 0, 1 and 2 give sub-meshes 4, 5 and 5. A subMeshCount of 0
        // means no such limit, and the slot is just added to firstSubMesh.
        uint32_t subMesh = uint32_t(batch.firstSubMesh) + uint32_t(slot);
        if (batch.subMeshCount != 0 && uint32_t(slot) >= batch.subMeshCount)
            subMesh = uint32_t(batch.firstSubMesh) + batch.subMeshCount - 1u;
        passes.push_back(ShadowCasterPass{int32_t(subMesh), subShader, shader, material});
    }
    if (int32_t(passes.size()) == first)
        return false;
    ranges.push_back(ShadowCasterRange{nodeIndex, first, int32_t(passes.size())});
    return true;
}

// Runs on a worker, or directly inside PrepareShadowMap when there is no job queue. It writes to
// the header without a lock, so other threads have to wait for prepareFence before they read what
// it fills.
void ShadowMapPrepareJob(void* userData)
{
    ProfilerMarkerScope scope(s_PrepareJobMarker);
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(userData);
    const SharedLightData& light = *header.light;
    // The light's values are copied before the branches at the end, because PreparePoint and
    // PrepareSpot take range and nearPlane from the header and not from the light.
    header.lightPosition = light.localToWorld.GetPosition();
    header.lightDirection = Normalize(light.localToWorld.GetAxisZ());
    header.range = light.type == kLightRectangle || light.type == kLightDisc ? light.areaRange : light.range;
    header.shadowType = light.shadows.m_Type;
    header.bias = light.shadows.m_Bias;
    header.normalBias = light.shadows.m_NormalBias;
    header.nearPlane = light.shadows.m_NearPlane;
    header.lightType = light.type;

    // Grows in step with casterRanges, so boxes[i] bounds casterRanges[i]. If node 1 of three has
    // no caster pass, casterRanges[1] names node 2 and boxes[1] is node 2's box. Adding to one
    // without the other would cull the wrong casters.
    dynamic_array<AABB> boxes(kMemTempJobAlloc);
    const RenderNodeQueue& queue = header.renderNodeQueue;
    for (int32_t n = 0; n < queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = queue.GetNode(uint32_t(n));
        if (AddShadowCasterPasses(header.casterRanges, header.casterPasses, node, n))
            boxes.push_back(node.transformInfo.worldAABB);
    }
    // Set before the early return and before the fits, so that a header without casters, or a
    // cascade that is not fitted, still has defined matrices.
    const Matrix4x4f farDepth = JobFarDepthMatrix(header.reversedZ);
    for (Matrix4x4f& m : header.worldToShadow)
        m = farDepth;
    if (header.casterRanges.empty())
        return;
    // The masks need their full size before the culls write through data(). The starting value 1
    // means seen by split 0, which is what a spot light's single view needs.
    header.casterSplitMasks.resize_initialized(header.casterRanges.size(), uint8_t(1));
    if (header.lightType == kLightDirectional)
        PrepareDirectional(header, boxes);
    else if (header.lightType == kLightSpot)
        PrepareSpot(header);
    else if (header.lightType == kLightPoint)
        PreparePoint(header, boxes);
}

// Does the work that reads culling results, settings, terrain and module callbacks, so that the
// job is left with the header and what it refers to. Once the header exists, a failure has to
// release it before returning null.
ShadowMapJobHeader* PrepareShadowMap(CullResults& results, const VisibleLight& visible, const MinMaxAABB* casterBounds)
{
    if (visible.light == nullptr || results.shadowCullData == nullptr)
        return nullptr;
    ShadowedLight* shadowed = GetShadowedLight(results, visible);
    // The light's own caster bounds are tested even when the caller passes other bounds: without
    // casters there is nothing to draw, and without receivers nothing to draw it for.
    if (shadowed == nullptr || IsEmpty(shadowed->casterBounds) || (casterBounds != nullptr && IsEmpty(*casterBounds)))
        return nullptr;
    ProfilerMarkerScope scope(s_PrepareMarker);
    const SharedLightData& light = *visible.light;
    if (light.type != kLightDirectional && light.type != kLightSpot && light.type != kLightPoint)
        return nullptr;

    // Casters count as visible renderers; those that became visible are brought up to date before their nodes
    // are made.
    CullingOutput casters;
    casters.visible = shadowed->visible;
    casters.totalVisibleListsCount = shadowed->visibleCount;
    if (results.parameters.sceneRanges != nullptr)
        GetModuleCallbackRecord().afterCulling.Invoke(casters, results.parameters.sceneRanges);
    if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr())
        manager->UpdateAll(GetRendererScene());
    DispatchShadowCasterTypeCallbacks(casters, *results.shadowCullData, visible);

    ShadowMapJobHeader* header =
        SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<ShadowMapJobHeader>(kMemTempJobAlloc, *visible.light);
    header->casterBounds = casterBounds != nullptr ? *casterBounds : shadowed->casterBounds;
    // A copy per light, because the plane sets in it differ from light to light: split 0 is
    // overwritten just below and the cascade splits later by the job.
    header->cullData = *results.shadowCullData;
    for (int i = 0; i < shadowed->cullingParameters.cullingPlaneCount && i < kMaxShadowCullSplitPlanes; ++i)
        header->cullData.splits[0].planes[i] = shadowed->cullingParameters.cullingPlanes[i];
    header->cullData.splits[0].planeCount = shadowed->cullingParameters.cullingPlaneCount;

    // Keeps its default values when there are no quality settings, so the code below needs no
    // second path.
    QualitySetting quality;
    if (const QualitySettings* settings = GetQualitySettingsPtr())
        quality = settings->GetCurrent();
    const TierGraphicsSettings* tier = GetActiveTierGraphicsSettings();
    const GraphicsCaps& caps = GetGraphicsCaps();
    header->resolutionShift = GetShadowResolutionShift(light.shadows.m_Resolution, quality.shadowResolution);
    header->customResolution = light.shadows.m_CustomResolution;
    header->useCascadedShadowMaps = tier != nullptr && tier->useCascadedShadowMaps;
    const int32_t cascades = GetShadowCascadeCount(light.type, header->cullData.orthographic,
                                                   header->useCascadedShadowMaps, quality.shadowCascades);
    header->cascadeCount = cascades;
    CalculateCascadeSplits(
        cascades, header->cullData.nearPlane, header->cullData.shadowDistance, quality.shadowCascade2Split,
        Vector3f(quality.shadowCascade4Split[0], quality.shadowCascade4Split[1], quality.shadowCascade4Split[2]),
        header->splitDistances, header->splitFractions);
    header->shadowProjection = quality.shadowProjection;
    if (header->shadowProjection == 1)
    {
        header->cameraProjection = header->cullData.cameraProjection;
        header->cameraToWorld = header->cullData.cameraToWorld;
    }
    if (const BuildSettings* build = GetBuildSettingsPtr())
    {
        header->hasShadows = build->hasShadows;
        header->hasSoftShadows = build->hasSoftShadows;
    }
    header->qualityShadows = quality.shadows;
    header->qualityShadowDistance = quality.shadowDistance;
    header->nearPlaneOffset = quality.shadowNearPlaneOffset;

    RenderNodeQueueSources sources;
    sources.culling = &casters;
    sources.ranges = results.parameters.sceneRanges;
    sources.lodData = results.lodSelection.data();
    sources.lodDataCount = int32_t(results.lodSelection.size());
    // The terrain's instanced patches that cast into this map join as the terrain's own nodes.
    dynamic_array<ExtraRenderNodeSource*> terrainSources(kMemTempAlloc);
    ITerrainManager* terrains = GetITerrainManager();
    // The list count is tested before the terrain's list is indexed, so the order of these
    // conditions matters.
    if (terrains != nullptr && results.terrainCullRecords != nullptr && casters.totalVisibleListsCount > kSceneRangeTerrainPatches &&
        casters.visible[kSceneRangeTerrainPatches].size > 0)
        terrains->AddTerrainRenderNodes(results.terrainCullRecords, casters.visible[kSceneRangeTerrainPatches],
                                        terrainSources);
    sources.extraSources = terrainSources.data();
    sources.extraSourceCount = int32_t(terrainSources.size());
    // Without scene ranges the queue stays unbuilt with no nodes, and the check below ends the
    // preparation with null.
    if (sources.ranges != nullptr)
        header->renderNodeQueue.Build(sources, 0);
    if (header->renderNodeQueue.GetNodeCount() == 0)
    {
        // No job has been scheduled yet, so this is the only reference and the header is destroyed
        // here.
        header->Release();
        return nullptr;
    }
    header->depthFormat = tier != nullptr && tier->prefer32BitShadowMaps ? 2 : 1;
    // With two eyes the larger extent on each axis counts: 300 by 200 and 280 by 240 give 300 by
    // 240, so that neither eye gets too small a map.
    Vector2f projected(visible.screenRects[0][2], visible.screenRects[0][3]);
    if (visible.twoEyes)
        projected = Vector2f(std::max(projected.x, visible.screenRects[1][2]),
                             std::max(projected.y, visible.screenRects[1][3]));
    // Starts square. With two cascades the height is halved below: 1024 becomes 1024 by 512, room
    // for two tiles of 512.
    header->width = header->height =
        CalculateShadowMapSize(caps, header->cullData.viewportWidth, header->cullData.viewportHeight, light.type,
                               projected, header->resolutionShift, header->customResolution);
    header->isCube = light.type == kLightPoint;
    header->format = ChooseShadowMapFormat(caps, light.type);
    if (header->format == 0)
    {
        header->Release();
        return nullptr;
    }
    // Two cascades sit side by side as square tiles.
    if (cascades == 2)
        header->height = header->width / 2;
    // The job reads width, height and reversedZ for the fit, so they have to be set before it is
    // scheduled.
    header->reversedZ = caps.usesReverseZ;

    // The jobs' reference is taken before they are scheduled. They can finish before this function
    // returns, and their release would otherwise use up the caller's reference.
    header->AddRef();
    // Without a queue the same work runs here at once, the jobs' reference is dropped straight
    // away and both fences stay as constructed.
    if (!JobQueueExists())
    {
        ShadowMapPrepareJob(header);
        header->Release();
        return header;
    }
    JobKickBatch kick;
    kick.ScheduleJobDepends(header->prepareFence, &ShadowMapPrepareJob, header, JobFence());
    // Depends on prepareFence, so the reference goes only after the preparation has finished
    // writing. Its own fence lets ReleaseShadowMapJobHeader wait for the drop itself.
    kick.ScheduleJobDepends(header->releaseFence, &ReleaseHeaderJob, header, header->prepareFence);
    return header;
}

// Takes the pointer by reference and clears it, so a second call with the same variable returns at
// once.
void ReleaseShadowMapJobHeader(ShadowMapJobHeader*& header)
{
    if (header == nullptr)
        return;
    // The job's reference goes first, so that the queue is cleared here on the main thread.
    CompleteFence(header->prepareFence);
    CompleteFence(header->releaseFence);
    header->Release();
    header = nullptr;
}
