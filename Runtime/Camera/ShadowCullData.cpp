/*
 * Finds which scene nodes the shadow maps of the visible lights have to draw. Creating the records
 * gives each accepted light lists sized to the scene ranges. The culling calls then prepare its
 * planes and masks and schedule jobs that cut the ranges into slices, filter them and pack the
 * survivors, followed by a job that joins the bounds. The light's fence covers this chain, so
 * results are read through GetShadowedLight, which waits for it; destroying the records waits as
 * well before it frees the lists. Separately, a table of callbacks per renderer type is handed the
 * visible casters.
 */
#include "Runtime/Camera/ShadowCullData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraCullingParameters.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/SceneNodeCulling.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobFenceArray.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{
ProfilerMarker s_DirectionalMarker(kProfilerCategoryRender, "Shadows.CullShadowCastersDirectional");
ProfilerMarker s_LocalMarker(kProfilerCategoryRender, "Shadows.CullShadowCastersLocal");
ProfilerMarker s_CreateShadowCullerMarker(kProfilerCategoryRender, "Shadows.CreateUmbraShadowCuller");
ProfilerMarker s_CastersUmbraMarker(kProfilerCategoryRender, "Shadows.CullShadowCastersDirectionalUmbra");

// Jobs cut a range into slices of at least this many nodes.
constexpr size_t kMinNodesPerCasterCullingJob = 4096;
// How far towards a directional light a caster of a seen cell may stand: sunlight comes from beyond any scene.
constexpr float kDirectionalCasterReach = 1e5f;

// An inverted box: the first point put in becomes both corners, and Union recognises it by a
// minimum that lies above the maximum.
MinMaxAABB EmptyBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
}

void Union(MinMaxAABB& into, const MinMaxAABB& box)
{
    // Adding an empty box's corners, +infinity and -infinity, would stretch the target over all of
    // space.
    if (box.m_Min.x > box.m_Max.x)
        return;
    into.Encapsulate(box.m_Min);
    into.Encapsulate(box.m_Max);
}

// One light's caster culling over one scene range.
struct CasterCullingJobData
{
    ShadowedLight* light;
    // Set when the light has a shadow culler.
    IUmbra* umbra;
    ShadowCasterCullingContext context;
    SceneRange range;
    // Shared by the slices: each writes inside its own stretch of the index array, so the parallel
    // jobs need no lock.
    IndexList* visible;
    MinMaxAABB* rangeBounds;
    bool directional;
    bool pointSphere;
    // The terrain's patches: batches without a transform of their own, whose boxes met the caster planes.
    bool terrainPatches;
    Vector3f sphereCentre;
    float sphereRadius;
    // A slice's count is the number of nodes going in and, once its job has run, the number of
    // survivors.
    JobRange slices[kMaxJobRanges];
    MinMaxAABB sliceBounds[kMaxJobRanges];
    int32_t sliceCount;
};

void CasterCullingJob(void* userData, unsigned index)
{
    CasterCullingJobData& data = *static_cast<CasterCullingJobData*>(userData);
    ProfilerMarkerScope scope(data.directional ? s_DirectionalMarker : s_LocalMarker);
    JobRange& slice = data.slices[index];
    const ShadowedLight& light = *data.light;
    // The slice's start serves both as first node and as first list position: a slice of 4096
    // nodes from 4096 writes within positions 4096 to 8191, since it cannot keep more nodes than
    // it has.
    IndexList part{data.visible->indices + slice.startIndex, 0, int32_t(slice.count)};
    const size_t first = slice.startIndex, end = slice.startIndex + slice.count;
    // umbra is set just for lights with a shadow culler, and occlusionActive is assigned together
    // with that culler, so the order of this test guards the pointer. The flag is read when the
    // job runs, not when it is scheduled.
    if (data.umbra != nullptr && *light.occlusionActive)
    {
        ProfilerMarkerScope umbraScope(s_CastersUmbraMarker);
        UmbraShadowCasterJob job;
        job.lightSlot = 0;
        job.shadowCullers = &light.occlusionShadowCuller;
        job.bounds = data.range.bounds;
        job.visible = part.indices;
        part.size = data.umbra->CullShadowCasters(job, int32_t(first), int32_t(end));
        FilterCastingNodes(data.range.bounds, data.range.nodes, light.cullingParameters, part);
    }
    else if (light.cullingParameters.cullingPlaneCount > 0)
        CullNodesByPlanes(data.range.bounds, data.range.nodes, first, end, light.cullingParameters, part);
    else
        for (size_t i = first; i < end; ++i)
            if (CullingNodePasses(data.range.nodes[i], light.cullingParameters))
                part.indices[part.size++] = int32_t(i);
    // Spot lights filter by their cone's planes, other local lights by a sphere with the light's
    // range. Directional lights, and the terrain patches of spot lights, fall through to the
    // filter that uses the context alone.
    if (light.useLightPlanes && !data.terrainPatches)
        FilterShadowCastersByPlanes(data.range.bounds, data.range.nodes, data.context, light.lightPlanes, part);
    else if (data.pointSphere)
        FilterShadowCastersBySphere(data.range.bounds, data.range.nodes, data.context, data.sphereCentre,
                                    data.sphereRadius, part);
    else
        FilterShadowCasters(data.range.bounds, data.range.nodes, data.context, part);
    data.sliceBounds[index] = ComputeBoundsUnion(data.range.bounds, part);
    slice.count = size_t(part.size);
}

void CasterCullingCombine(void* userData)
{
    CasterCullingJobData* data = static_cast<CasterCullingJobData*>(userData);
    int32_t* indices = data->visible->indices;
    // Slices keep their order: each moves down behind the one before it.
    size_t size = 0;
    MinMaxAABB bounds = EmptyBounds();
    for (int32_t s = 0; s < data->sliceCount; ++s)
    {
        const JobRange& slice = data->slices[s];
        // Source and destination may overlap, which memcpy does not allow. With slices at 0 and
        // 4096 that kept 100 and 50 nodes, the second one moves to positions 100 to 149 and the
        // list ends with a size of 150.
        if (slice.count != 0 && slice.startIndex != size)
            std::memmove(indices + size, indices + slice.startIndex, slice.count * sizeof(int32_t));
        size += slice.count;
        Union(bounds, data->sliceBounds[s]);
    }
    data->visible->size = int32_t(size);
    *data->rangeBounds = bounds;
    // The combine step is the last user of the job data and therefore frees it, on the queued path
    // and on the inline one.
    ZORVA_DELETE(data, kMemTempJobAlloc);
}

// Fills a directional light's shadow culler from the camera's visibility, after the camera's view query.
struct ShadowCullerJobData
{
    IUmbra* umbra;
    const ShadowedLight* light;
    const UmbraVisibility* cameraVisibility;
    UmbraShadowQuery query;
};

void ShadowCullerJob(void* userData)
{
    ShadowCullerJobData* data = static_cast<ShadowCullerJobData*>(userData);
    const ShadowedLight& light = *data->light;
    // With the flag off the culler stays unfilled; the caster jobs test the same flag and then go
    // by the planes instead.
    if (*light.occlusionActive)
        data->umbra->QueryShadowCuller(light.occlusionShadowCuller, data->cameraVisibility, data->query,
                                       light.cullingParameters.cullingPlanes,
                                       light.cullingParameters.cullingPlaneCount);
    ZORVA_DELETE(data, kMemTempJobAlloc);
}

// The light's shadow culler and the fence its range jobs wait for; none without the module or the camera's
// occlusion visibility.
JobFence ScheduleShadowCuller(CullResults& results, ShadowedLight& light, const SharedLightData& data, bool jobs)
{
    IUmbra* umbra = GetIUmbra();
    const UmbraVisibility* visibility = static_cast<const UmbraVisibility*>(results.cullingOutput.occlusionVisibility);
    // Leaving here keeps the light without a culler, so its range jobs fall back to the planes and
    // have no culler job to wait for.
    if (umbra == nullptr || visibility == nullptr)
        return JobFence();
    ProfilerMarkerScope scope(s_CreateShadowCullerMarker);
    // The pointer has to be set before this function returns: ScheduleLightCasterCulling tests it
    // right afterwards to decide whether its jobs use the module.
    light.occlusionShadowCuller = umbra->CreateShadowCuller();
    light.occlusionActive = &results.cullingOutput.useOcclusionCulling;
    ShadowCullerJobData* job = ZORVA_NEW(ShadowCullerJobData, kMemTempJobAlloc)();
    job->umbra = umbra;
    job->light = &light;
    job->cameraVisibility = visibility;
    job->query.direction = Normalize(data.localToWorld.GetAxisZ());
    job->query.position = data.localToWorld.GetPosition();
    job->query.range = kDirectionalCasterReach;
    job->query.directional = true;
    JobFence fence;
    if (!jobs)
    {
        // The culler's query reads the camera's visibility, so without jobs the camera's own query
        // has to be finished before this one runs inline.
        CompleteFence(results.staticOcclusionFence);
        ShadowCullerJob(job);
        return fence;
    }
    ScheduleJobDepends(fence, &ShadowCullerJob, job, results.staticOcclusionFence);
    return fence;
}

// Ranges that were skipped hold an empty box, which Union ignores; with no survivors in the whole
// light casterBounds ends up inverted.
void UnionLightBoundsJob(void* userData)
{
    ShadowedLight& light = *static_cast<ShadowedLight*>(userData);
    MinMaxAABB bounds = EmptyBounds();
    for (int32_t r = 0; r < light.visibleCount; ++r)
        Union(bounds, light.rangeBounds[r]);
    light.casterBounds = bounds;
}

// The smaller of two layer distances, 0 on either side being no limit.
float CombineLayerDistance(float a, float b)
{
    // 0 and 50 give 50, 30 and 50 give 30, and the result is 0 when neither side sets a limit.
    if (a == 0.0f)
        return b;
    if (b == 0.0f)
        return a;
    return a < b ? a : b;
}

ShadowCasterCullingContext MakeCasterContext(const VisibleLight& visible, const ShadowCullData& cullData,
                                             bool shadowMaskSetting)
{
    ShadowCasterCullingContext context;
    context.cullData = &cullData;
    const SharedLightData& light = *visible.light;
    // A light's own layer distances count for directional lights alone; where there are none, the
    // distances of the cull data stand unchanged.
    const float* own = visible.lightType == kLightDirectional ? light.GetLayerCullDistances() : nullptr;
    for (int i = 0; i < kLayerCount; ++i)
        context.layerCullDistances[i] = own != nullptr ? CombineLayerDistance(cullData.layerCullDistances[i], own[i])
                                                       : cullData.layerCullDistances[i];
    context.layerMask = light.cullingMask & cullData.cullingMask;
    const LightBakingOutput& baking = light.bakingOutput;
    // Lightmapped casters are left out for a fully baked light and kept when the light has no
    // occlusion mask channel. With a channel, caster mode 1 leaves them out, mode 2 keeps them and
    // other modes follow the setting passed in.
    if (baking.lightmapBakeMode.lightmapBakeType == kLightmapBaked)
        context.excludeLightmapped = true;
    else if (baking.occlusionMaskChannel == -1)
        context.excludeLightmapped = false;
    else
        context.excludeLightmapped =
            light.shadowCasterMode == 1 ? true : (light.shadowCasterMode == 2 ? false : shadowMaskSetting);
    return context;
}

void ScheduleLightCasterCulling(CullResults& results, ShadowedLight& light, bool directional)
{
    const CullingParameters& parameters = results.parameters;
    const VisibleLight& visible = results.visibleLights.lights[size_t(light.lightIndex)];
    const ShadowCullData& cullData = *results.shadowCullData;
    const int32_t rangeCount = light.visibleCount;
    const bool jobs = JobQueueExists();
    // Local lights' casters meet the planes only.
    const JobFence culler = directional ? ScheduleShadowCuller(results, light, *visible.light, jobs) : JobFence();

    // There is room for one fence per range, but skipped ranges take no slot; fenceCount tells how
    // many are filled, and just those are combined.
    JobFenceArray fences(rangeCount);
    unsigned fenceCount = 0;
    {
        JobKickBatch kick;
        for (int32_t r = 0; r < rangeCount; ++r)
        {
            const SceneRange& range = parameters.sceneRanges[r];
            IndexList& list = light.visible[r];
            // Reset before the skip test, so that a range without nodes or without a list still
            // reports an empty result.
            list.size = 0;
            light.rangeBounds[r] = EmptyBounds();
            if (range.count == 0 || list.indices == nullptr)
                continue;
            CasterCullingJobData* data = ZORVA_NEW(CasterCullingJobData, kMemTempJobAlloc)();
            data->light = &light;
            data->umbra = light.occlusionShadowCuller != nullptr ? GetIUmbra() : nullptr;
            data->context = MakeCasterContext(visible, cullData, parameters.shadowLightmap);
            data->range = range;
            data->visible = &list;
            data->rangeBounds = &light.rangeBounds[r];
            data->directional = directional;
            data->pointSphere = !directional && !light.useLightPlanes;
            data->terrainPatches = r == kSceneRangeTerrainPatches;
            data->sphereCentre = visible.light->localToWorld.GetPosition();
            data->sphereRadius = visible.light->range;
            // The list's capacity caps the nodes that are looked at, so the survivors cannot
            // overrun the index array.
            const size_t count = range.count < size_t(list.reservedSize) ? range.count : size_t(list.reservedSize);
            data->sliceCount = ConfigureJobRanges(data->slices, count, kMinNodesPerCasterCullingJob);
            if (data->sliceCount == 0)
            {
                ZORVA_DELETE(data, kMemTempJobAlloc);
                continue;
            }
            // Without a job queue the slices run in turn on this thread. The combine step frees
            // the data, so nothing may touch it afterwards.
            if (!jobs)
            {
                for (int32_t s = 0; s < data->sliceCount; ++s)
                    CasterCullingJob(data, unsigned(s));
                CasterCullingCombine(data);
                continue;
            }
            kick.ScheduleJobForEachDepends(fences[fenceCount], &CasterCullingJob, data, unsigned(data->sliceCount),
                                           &CasterCullingCombine, culler);
            ++fenceCount;
        }
        if (!jobs)
            UnionLightBoundsJob(&light);
        else
        {
            // With no range to cull, the light's fence still covers its shadow culler's job.
            JobFence ranges =
                fenceCount != 0 ? kick.CombineFences(fences.data(), fenceCount, kMemTempJobAlloc) : culler;
            // The bounds job is the last link after the culler, the slices and their combine
            // steps, so waiting on light.fence covers the lists and casterBounds alike.
            kick.ScheduleJobDepends(light.fence, &UnionLightBoundsJob, &light, ranges);
        }
    }
}

void ScheduleCasterCulling(CullResults& results, int32_t firstRecord, int32_t endRecord, bool directional)
{
    if (results.shadowCullData == nullptr || results.parameters.sceneRanges == nullptr ||
        results.parameters.sceneRangeCount <= 0)
        return;
    for (int32_t i = firstRecord; i < endRecord && i < int32_t(results.shadowedLights.size()); ++i)
    {
        ShadowedLight& light = *results.shadowedLights[size_t(i)];
        const VisibleLight& visible = results.visibleLights.lights[size_t(light.lightIndex)];
        // Both public calls may be given the same span of records: each passes over the lights of
        // the other kind.
        if ((visible.lightType == kLightDirectional) != directional)
            continue;
        // The jobs read the culling parameters and light planes from the record, so these have to
        // be complete before anything is scheduled.
        PrepareLightShadowCulling(visible, *results.shadowCullData, results.parameters, light);
        ScheduleLightCasterCulling(results, light, directional);
    }
}
} // namespace

void SetupShadowCullData(const CameraCullingParameters& camera, Shader* replacementShader,
                         const CullingParameters& sceneParameters, int32_t shadowProjection, ShadowCullData& out)
{
    out = ShadowCullData();
    out.cameraToWorld = camera.inverseWorldToCamera;
    out.inverseCullingMatrix = camera.inverseCullingViewProjection;
    out.cullingMatrix = camera.cullingViewProjection;
    out.projection = camera.projection;
    out.cameraProjection = camera.projection;
    out.viewMatrix = camera.worldToCamera;
    out.cullingMask = camera.cullingMask;
    out.cameraPosition = camera.position;
    out.viewDirection = camera.forward;
    out.viewportWidth = camera.pixelViewport.width;
    out.viewportHeight = camera.pixelViewport.height;
    out.stereo = (camera.flags & kCameraCullStereo) != 0;
    // An orthographic projection keeps w at 1.
    out.orthographic = camera.projection.Get(3, 3) == 1.0f;
    // A point's depth along the view is its dot product with the forward vector minus this offset.
    out.layerCullPlaneOffset = Dot(camera.forward, camera.position);
    for (int i = 0; i < 6; ++i)
    {
        out.cameraCullingPlanes[i] = camera.cullingPlanes[i];
        out.shadowCullingPlanes[i] = camera.shadowCullPlanes[i];
    }
    out.shadowDistance = camera.shadowDistance;
    out.nearPlane = camera.nearPlane;
    out.farPlane = camera.farPlane;
    out.fieldOfView = camera.fieldOfView;
    out.aspect = camera.aspect;
    // A shadow distance of 150 with a far plane of 1000 gives 0.15; a far plane of zero or less
    // gives 1 instead of a division.
    out.shadowDistanceOverFar = camera.farPlane > 0.0f ? camera.shadowDistance / camera.farPlane : 1.0f;
    if (shadowProjection == 1)
    {
        // Straight ahead the sphere ends at the shadow distance, since h + (1 - h) is 1: with h =
        // 0.5 and a distance of 100, the centre lies 50 ahead and the radius is 50.
        const float h = GetCascadeSphereFactor(camera.fieldOfView, out.orthographic);
        out.fadeSphereCentre = camera.position + camera.forward * (h * camera.shadowDistance);
        out.fadeSphereRadius = (1.0f - h) * camera.shadowDistance;
        out.useFadeSphere = true;
    }
    out.fadeSphereRadiusSqr = out.fadeSphereRadius * out.fadeSphereRadius;
    for (int i = 0; i < kLayerCount; ++i)
        out.layerCullDistances[i] = camera.layerCullDistances[i];
    out.layerCullSpherical = camera.layerCullSpherical;
    out.replacementShader = replacementShader;
    out.sceneRanges = sceneParameters.sceneRanges;
    out.sceneRangeCount = sceneParameters.sceneRangeCount;
    out.lodData = sceneParameters.lodData;
    out.lodDataCount = sceneParameters.lodDataCount;
}

void PrepareLightShadowCulling(const VisibleLight& light, const ShadowCullData& cullData,
                               const CullingParameters& sceneParameters, ShadowedLight& out)
{
    const SharedLightData& data = *light.light;
    const bool directional = light.lightType == kLightDirectional;
    const Vector3f lightVector =
        directional ? Normalize(data.localToWorld.GetAxisZ()) : data.localToWorld.GetPosition();
    const bool excluded[6] = {};
    CullingParameters& parameters = out.cullingParameters;
    // The scene's parameters are copied first, because the planes, matrix, position and mask for
    // this light are then written over them.
    parameters = sceneParameters;
    parameters.cullingPlaneCount = CalculateShadowCasterCullingPlanes(
        cullData.orthographic, cullData.shadowCullingPlanes, cullData.inverseCullingMatrix, cullData.cameraPosition,
        light.lightType, lightVector, parameters.cullingPlanes, excluded, 1.0f, cullData.shadowDistanceOverFar);
    parameters.cullingMatrix = cullData.cullingMatrix;
    parameters.position = cullData.cameraPosition;
    parameters.cullingMask = cullData.cullingMask & data.cullingMask;
    // The caster filters apply the layer distances of shadows; the camera's own do not limit casters.
    parameters.layerCull = kLayerCullNone;

    out.useLightPlanes = false;
    if (data.type == kLightSpot)
    {
        Matrix4x4f projection;
        const float cotangent = data.spotCotangent;
        projection.SetPerspectiveCotan(cotangent, 1e-4f, data.range > 1e-4f ? data.range : 1e-4f);
        // The cone's view looks along the light's +z: the flip comes between the light's frame and the
        // projection, as in the map's own view.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        // A world position goes through the factors from right to left: into the light's frame,
        // through the flip, then the projection. The planes therefore come out in world space.
        Matrix4x4f planes = projection;
        planes *= flip;
        planes *= data.worldToLocal;
        ExtractProjectionPlanes(planes, out.lightPlanes);
        out.useLightPlanes = true;
    }
}

int32_t CreateShadowCasterCullingRecords(CullResults& results, int32_t first, int32_t end)
{
    const int32_t firstRecord = int32_t(results.shadowedLights.size());
    dynamic_array<VisibleLight>& lights = results.visibleLights.lights;
    const int32_t rangeCount = results.parameters.sceneRanges != nullptr ? results.parameters.sceneRangeCount : 0;
    for (int32_t i = first; i < end && i < int32_t(lights.size()); ++i)
    {
        VisibleLight& visible = lights[size_t(i)];
        // Cleared before the tests, so that a light turned down here has no record and
        // GetShadowedLight returns null for it.
        visible.shadowSlot = -1;
        if (visible.light == nullptr || !visible.shadowsPossible || visible.light->shadows.m_Type == 0 ||
            visible.lightType == kLightRectangle || visible.lightType == kLightDisc)
            continue;
        ShadowedLight* record = ZORVA_NEW(ShadowedLight, kMemTempJobAlloc)();
        record->lightIndex = i;
        record->casterBounds = EmptyBounds();
        record->visibleCount = rangeCount;
        if (rangeCount > 0)
        {
            // This is raw memory on which no constructor has run, so the loop below has to build
            // the lists and boxes with placement new.
            record->visible =
                static_cast<IndexList*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(IndexList) * size_t(rangeCount)));
            record->rangeBounds =
                static_cast<MinMaxAABB*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(MinMaxAABB) * size_t(rangeCount)));
            for (int32_t r = 0; r < rangeCount; ++r)
            {
                new (&record->visible[r]) IndexList();
                AllocateVisibleList(record->visible[r], int32_t(results.parameters.sceneRanges[r].count));
                new (&record->rangeBounds[r]) MinMaxAABB(EmptyBounds());
            }
        }
        // The slot is the index the record is about to get, so it has to be read before push_back.
        visible.shadowSlot = int32_t(results.shadowedLights.size());
        results.shadowedLights.push_back(record);
    }
    // The new records run from this index to the end of shadowedLights: with 2 records there
    // before, the result is 2, even if no light was accepted.
    return firstRecord;
}

// Casters of directional lights can also be culled by occlusion; their jobs then wait for a shadow
// culler filled after the camera's view query.
void CullDirectionalShadowCasters(CullResults& results, int32_t firstRecord, int32_t endRecord)
{
    ScheduleCasterCulling(results, firstRecord, endRecord, true);
}

void CullLocalLightShadowCasters(CullResults& results, int32_t firstRecord, int32_t endRecord)
{
    ScheduleCasterCulling(results, firstRecord, endRecord, false);
}

void DestroyShadowCasterCullingRecords(CullResults& results)
{
    for (ShadowedLight* light : results.shadowedLights)
    {
        // Jobs may still be writing to the lists, so the wait has to come before the first free.
        CompleteFence(light->fence);
        for (int32_t r = 0; r < light->visibleCount; ++r)
            if (light->visible[r].indices != nullptr)
                ZORVA_FREE(kMemTempJobAlloc, light->visible[r].indices);
        if (light->visible != nullptr)
            ZORVA_FREE(kMemTempJobAlloc, light->visible);
        if (light->rangeBounds != nullptr)
            ZORVA_FREE(kMemTempJobAlloc, light->rangeBounds);
        if (light->occlusionShadowCuller != nullptr)
            if (IUmbra* umbra = GetIUmbra())
                umbra->DestroyShadowCuller(light->occlusionShadowCuller);
        ZORVA_DELETE(light, kMemTempJobAlloc);
    }
    results.shadowedLights.clear();
    // The job contexts point at the cull data, so it can go only after the fences above are
    // complete. With the pointer null, a later culling call returns early.
    if (results.shadowCullData != nullptr)
        ZORVA_DELETE(results.shadowCullData, kMemTempJobAlloc);
    results.shadowCullData = nullptr;
}

namespace
{
constexpr int kMaxShadowCasterTypeCallbacks = 4;
ShadowCasterTypeCallback s_ShadowCasterTypeCallbacks[kRendererTypeCount][kMaxShadowCasterTypeCallbacks];
} // namespace

bool RegisterShadowCasterTypeCallback(uint32_t rendererType, ShadowCasterTypeCallback callback)
{
    if (rendererType >= kRendererTypeCount || callback == nullptr)
        return false;
    // Takes the first slot that is free or already holds this callback. The answer is false when
    // neither is found, and nothing is replaced.
    for (ShadowCasterTypeCallback& slot : s_ShadowCasterTypeCallbacks[rendererType])
        if (slot == nullptr || slot == callback)
        {
            slot = callback;
            return true;
        }
    return false;
}

void UnregisterShadowCasterTypeCallback(uint32_t rendererType, ShadowCasterTypeCallback callback)
{
    if (rendererType >= kRendererTypeCount)
        return;
    // Clearing a slot can leave a gap between the remaining callbacks, so the dispatch tests each
    // slot instead of stopping at the first null.
    for (ShadowCasterTypeCallback& slot : s_ShadowCasterTypeCallbacks[rendererType])
        if (slot == callback)
            slot = nullptr;
}

void DispatchShadowCasterTypeCallbacks(const CullingOutput& visible, const ShadowCullData& cullData,
                                       const VisibleLight& light)
{
    bool any = false;
    bool typeHasCallbacks[kRendererTypeCount] = {};
    // Types without callbacks are sorted out first: their renderers are not gathered, and with no
    // callback registered the walk over the visible lists is left out.
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        for (ShadowCasterTypeCallback callback : s_ShadowCasterTypeCallbacks[type])
            if (callback != nullptr)
                any = typeHasCallbacks[type] = true;
    if (!any || cullData.sceneRanges == nullptr || visible.visible == nullptr)
        return;
    dynamic_array<BaseRenderer*> byType[kRendererTypeCount];
    for (dynamic_array<BaseRenderer*>& list : byType)
        list.set_memory_label(kMemTempAlloc);
    // The two counts come from different structures; the smaller one keeps both lookups within
    // their arrays.
    const int32_t rangeCount = std::min(cullData.sceneRangeCount, visible.totalVisibleListsCount);
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        if (r == kSceneRangeTerrainPatches)
            continue;
        const SceneRange& range = cullData.sceneRanges[r];
        const IndexList& list = visible.visible[r];
        for (int32_t i = 0; i < list.size; ++i)
        {
            BaseRenderer* renderer = range.nodes[list.indices[i]].renderer;
            if (renderer == nullptr)
                continue;
            const uint32_t type = renderer->GetRendererType();
            if (type < kRendererTypeCount && typeHasCallbacks[type])
                byType[type].push_back(renderer);
        }
    }
    const ShadowCasterCallbackContext context{&cullData, &light};
    // A callback gets one call with the gathered renderers of its type. The arrays are locals, so
    // it must not keep the pointer after it returns.
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        if (!byType[type].empty())
            for (ShadowCasterTypeCallback callback : s_ShadowCasterTypeCallbacks[type])
                if (callback != nullptr)
                    callback(byType[type].data(), byType[type].size(), context);
}

ShadowedLight* GetShadowedLight(CullResults& results, const VisibleLight& light)
{
    if (light.shadowSlot < 0 || light.shadowSlot >= int32_t(results.shadowedLights.size()))
        return nullptr;
    ShadowedLight* record = results.shadowedLights[size_t(light.shadowSlot)];
    // The wait is what lets the caller read the lists and bounds. The record stays owned by the
    // results and is gone after DestroyShadowCasterCullingRecords.
    CompleteFence(record->fence);
    return record;
}
