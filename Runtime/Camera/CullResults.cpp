/*
 * Manages the storage behind one camera's culling results and turns the finished results into the
 * record that the render loops read. InitCullingOutput needs the list array to exist already, and
 * may put the occlusion visibility on list 0; AllocateSceneVisibleLists then sizes the lists that
 * the visibility doesn't occupy. PrepareForRendering waits for the scene, light and probe fences
 * as it reaches the data they cover, and builds the node queue before the per-object culls that
 * take it. List 0 ties much of this together: while a visibility exists, its storage must stay
 * where it is. Teardown waits for the jobs first and frees memory afterwards.
 */
#include "Runtime/Camera/CullResults.h"

#include "Runtime/2D/Sorting/SortingGroup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/Culling/PerObjectReflectionProbeCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>
#include <cstring>
#include <mutex>

void PreparedRenderData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this caller held the last
    // reference. The acquire-release order makes writes by the other holders visible before the
    // record is destroyed.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label is a member of the record being destroyed, so it is copied out for the delete
        // to use.
        const MemLabelId label = memLabel;
        PreparedRenderData* self = this;
        ZORVA_DELETE(self, label);
    }
}

void AllocateVisibleList(IndexList& list, int32_t capacity)
{
    // Earlier storage is overwritten, not freed, so callers free list.indices first. A capacity of
    // zero or less gives a null pointer and a reserved size of 0.
    list.size = 0;
    list.reservedSize = capacity > 0 ? capacity : 0;
    list.indices =
        capacity > 0
            ? static_cast<int32_t*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(int32_t) * size_t(capacity), 16))
            : nullptr;
}

static IndexList* AllocateListArray(int32_t count)
{
    // The allocation is raw memory, so each record is constructed in place. Callers pass a
    // positive count.
    IndexList* lists = static_cast<IndexList*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(IndexList) * size_t(count)));
    for (int32_t i = 0; i < count; ++i)
        new (&lists[i]) IndexList();
    return lists;
}

void AllocateVisibleLists(const SceneRange* ranges, int32_t count, CullingOutput& output)
{
    output.totalVisibleListsCount = count;
    output.visible = count > 0 ? AllocateListArray(count) : nullptr;
    // A list can hold its whole range without growing: range counts of 100, 0 and 7 give room for
    // 100 indices, a null list and room for 7.
    for (int32_t i = 0; i < count; ++i)
        AllocateVisibleList(output.visible[i], int32_t(ranges[i].count));
}

void FreeVisibleLists(CullingOutput& output)
{
    if (output.visible == nullptr)
        return;
    for (int32_t i = 0; i < output.totalVisibleListsCount; ++i)
    {
        if (output.visible[i].indices != nullptr)
            ZORVA_FREE(kMemTempJobAlloc, output.visible[i].indices);
    }
    ZORVA_FREE(kMemTempJobAlloc, output.visible);
    // Clearing the pointer and the count makes a second call return at the null check instead of
    // freeing twice.
    output.visible = nullptr;
    output.totalVisibleListsCount = 0;
}

void InvokeWillRenderCallbacks(dynamic_array<BaseRenderer*> (&visibleByType)[kRendererTypeCount],
                               const WillRenderCameraInfo& camera)
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        if (!visibleByType[type].empty())
            callbacks.willRender[type].Invoke(visibleByType[type].data(), visibleByType[type].size(), camera);
    }
}

CullResults::CullResults()
{
    // Array elements are default constructed, so their temporary job label is set here; the other
    // arrays get theirs in the class definition.
    for (dynamic_array<BaseRenderer*>& list : visibleRenderersByType)
        list.set_memory_label(kMemTempJobAlloc);
}

CullResults::~CullResults()
{
    // Waiting comes first because culling jobs may still use the lists and arrays released below.
    ReleaseFrameData();
    DestroyShadowCasterCullingRecords(*this);
    if (preparedRenderData != nullptr)
    {
        // The light lists read the visible lights, which go with the results.
        CompleteFence(preparedRenderData->perObjectCulling.lightFence);
        // Drops just the reference held by the results; a render job that added its own keeps the
        // record alive.
        preparedRenderData->Release();
        preparedRenderData = nullptr;
    }
    // Its nodes are gone: the batch renderer groups' records may go too.
    ReleaseBatchCullingData(static_cast<BatchCullingData*>(batchRendererGroupCullingData));
    batchRendererGroupCullingData = nullptr;
    ReleaseOcclusionVisibility();
    // The terrain's extra sources go with its records.
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->ReleaseTerrainCullRecords(terrainCullRecords);
    terrainCullRecords = nullptr;
    if (m_SceneRanges != nullptr)
        ZORVA_FREE(kMemTempJobAlloc, m_SceneRanges);
    m_SceneRanges = nullptr;
    // Comes after the occlusion visibility is released, since that lives on list 0's storage.
    FreeVisibleLists();
    extraNodeSources.clear();
}

void CullResults::FreeVisibleLists()
{
    ::FreeVisibleLists(cullingOutput);
}

void CullResults::SetSceneRanges(SceneRange* ranges, int32_t count)
{
    // Passing the array already held must not free it, as it is about to be stored again. The
    // array must come from temporary job memory, because it is freed with that label.
    if (m_SceneRanges != nullptr && m_SceneRanges != ranges)
        ZORVA_FREE(kMemTempJobAlloc, m_SceneRanges);
    m_SceneRanges = ranges;
    parameters.sceneRanges = ranges;
    parameters.sceneRangeCount = count;
}

void CullResults::HoldLODSelection()
{
    size_t total = 0;
    for (const LODDataArray& lod : lodSelection)
        total += lod.count;
    // Both arrays get their full size before any pointer into them is handed out, since growing
    // later could move them. With counts 3, 0 and 2 the total is 5: the first entry starts at
    // offset 0, the third at 3, and the empty one is left untouched.
    m_LODMasks.resize_uninitialized(total);
    m_LODFades.resize_uninitialized(total);
    size_t at = 0;
    for (LODDataArray& lod : lodSelection)
    {
        if (lod.count == 0)
            continue;
        std::memcpy(m_LODMasks.data() + at, lod.activeMasks, lod.count);
        std::memcpy(m_LODFades.data() + at, lod.fades, lod.count * sizeof(float));
        lod = LODDataArray{m_LODMasks.data() + at, m_LODFades.data() + at, lod.count};
        at += lod.count;
    }
}

void CullResults::InitCullingOutput(const void* occlusionData)
{
    hasMainLight = false;
    hasShadowedLight = false;
    // An earlier visibility must go before list 0 is freed below. This also turns occlusion
    // culling off, which is the state the early return leaves.
    ReleaseOcclusionVisibility();
    IUmbra* umbra = GetIUmbra();
    if (occlusionData == nullptr || umbra == nullptr || cullingOutput.visible == nullptr)
        return;
    // List 0 holds the static renderers the data knows, and the visibility's seen objects live in it.
    const umbra::Tome* tome = static_cast<const umbra::Tome*>(occlusionData);
    IndexList& list = cullingOutput.visible[0];
    if (list.indices != nullptr)
        ZORVA_FREE(kMemTempJobAlloc, list.indices);
    // The capacity comes from the occlusion data's static object count, not from a scene range.
    // The visibility is given this raw pointer.
    AllocateVisibleList(list, umbra->GetStaticObjectCount(tome));
    cullingOutput.occlusionVisibility = umbra->CreateVisibility(tome, list.indices, kMemTempJobAlloc);
    cullingOutput.useOcclusionCulling = true;
}

void CullResults::ReleaseOcclusionVisibility()
{
    // Both fences are completed before the visibility is destroyed. List 0's memory stays with the
    // culling output.
    if (cullingOutput.occlusionVisibility != nullptr)
    {
        // Finished with it: the query and the culling that read it are done.
        CompleteFence(staticOcclusionFence);
        CompleteFence(sceneCullingFence);
        if (IUmbra* umbra = GetIUmbra())
            umbra->DestroyVisibility(static_cast<UmbraVisibility*>(cullingOutput.occlusionVisibility), false,
                                     kMemTempJobAlloc);
    }
    cullingOutput.occlusionVisibility = nullptr;
    cullingOutput.useOcclusionCulling = false;
}

void CullResults::ResetVisibleLists(int32_t count)
{
    // This frees list 0 too, so a reset belongs before InitCullingOutput, not after it.
    FreeVisibleLists();
    cullingOutput.visible = count > 0 ? AllocateListArray(count) : nullptr;
    cullingOutput.totalVisibleListsCount = count > 0 ? count : 0;
}

void CullResults::AllocateSceneVisibleLists(const SceneRange* ranges, int32_t count)
{
    // An array with the right count is reused and only its lists are replaced. No fence is waited
    // for here, so no job may still be using the lists.
    if (cullingOutput.visible == nullptr || cullingOutput.totalVisibleListsCount != count)
    {
        // List 0 stays with the occlusion visibility that lives on its storage.
        IndexList kept;
        // The swap leaves an empty record in slot 0, so FreeVisibleLists skips the storage the
        // visibility uses. Going from 3 lists to 5, list 0 keeps its pointer and lists 1 to 4 are
        // allocated anew.
        if (cullingOutput.occlusionVisibility != nullptr && cullingOutput.visible != nullptr)
            std::swap(kept, cullingOutput.visible[0]);
        FreeVisibleLists();
        cullingOutput.visible = count > 0 ? AllocateListArray(count) : nullptr;
        cullingOutput.totalVisibleListsCount = count;
        if (count > 0)
            cullingOutput.visible[0] = kept;
        else if (kept.indices != nullptr)
            ZORVA_FREE(kMemTempJobAlloc, kept.indices);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // Reallocating list 0 would pull the storage from under the visibility, and its size
        // follows the static object count rather than ranges[0].count.
        if (i == 0 && cullingOutput.occlusionVisibility != nullptr)
            continue;
        IndexList& list = cullingOutput.visible[i];
        if (list.indices != nullptr)
            ZORVA_FREE(kMemTempJobAlloc, list.indices);
        AllocateVisibleList(list, int32_t(ranges[i].count));
    }
}

void CullResults::SetCameraCullingData(CullingParameters& parameters, const LODParameters& lod, uint32_t cullingMask,
                                       uint64_t sceneCullingMask, const Plane* planes, int32_t planeCount)
{
    parameters.lodParameters = lod;
    // A negative count becomes 0, so planes is not read; planes beyond the maximum are dropped to
    // stay inside the fixed array.
    planeCount = planeCount < 0 ? 0 : (planeCount > kMaxCullingPlanes ? kMaxCullingPlanes : planeCount);
    for (int32_t i = 0; i < planeCount; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = planeCount;
    parameters.cullingMask = cullingMask;
    parameters.sceneCullingMask = sceneCullingMask;
    // Per-layer culling is reset on each call, so a caller that wants it must set it afterwards.
    parameters.layerCull = kLayerCullNone;
}

void CullResults::ReleaseFrameData()
{
    // Despite the name, nothing is freed here; the calls only make it possible to free the data
    // afterwards.
    CompleteFence(sceneCullingFence);
    CompleteFence(staticOcclusionFence);
    CompleteFence(shadowCullingFence);
    CompleteFence(lightFinishFence);
    CompleteFence(lightCullingFence);
    CompleteFence(reflectionProbeFences[1]);
    CompleteFence(reflectionProbeFences[0]);
}

PreparedRenderData& CullResults::PrepareForRendering(int32_t renderingPath)
{
    // The first call decides the rendering path; a different path passed later has no effect.
    if (preparedRenderData != nullptr)
        return *preparedRenderData;
    preparedRenderData = ZORVA_NEW(PreparedRenderData, kMemTempJobAlloc)(kMemTempJobAlloc);

    // The queue reads the final visible lists.
    CompleteFence(sceneCullingFence);
    // Without lists or ranges the queue is not built, but the steps below still run on it.
    if (cullingOutput.visible != nullptr && parameters.sceneRanges != nullptr)
    {
        RenderNodeQueueSources sources;
        sources.culling = &cullingOutput;
        sources.ranges = parameters.sceneRanges;
        sources.lodData = lodSelection.data();
        sources.lodDataCount = int32_t(lodSelection.size());
        sources.extraSources = extraNodeSources.data();
        sources.extraSourceCount = int32_t(extraNodeSources.size());
        // Projectors draw nothing over a replacement-shader render.
        preparedRenderData->renderNodeQueue.Build(
            sources, replacementShader == nullptr ? uint32_t(kRenderNodeQueueAppendProjectors) : 0u);
    }
    // The nodes of a sorting group sort by its record.
    if (const SortingGroupManager* groups = GetSortingGroupManagerPtr())
        groups->CopySortingGroupData(preparedRenderData->sortingGroups);

    // Visible lights, per-object light and probe lists, probe data, proxy volumes, probe sampling and lightmap
    // data join the record with the lights, probes and lightmaps that provide them.
    CompleteFence(lightFinishFence);
    // Needs the finished visible lights and the built queue. The light lists have their own fence
    // in the record, which the destructor completes before dropping it.
    CullPerObjectLights(renderingPath, preparedRenderData->renderNodeQueue, visibleLights,
                        preparedRenderData->perObjectCulling);
    // Only the first probe fence is needed here; ReleaseFrameData waits for both.
    CompleteFence(reflectionProbeFences[0]);
    CullPerObjectReflectionProbes(preparedRenderData->renderNodeQueue, visibleReflectionProbes.data(),
                                  int32_t(visibleReflectionProbes.size()), preparedRenderData->perObjectCulling);
    if (const ReflectionProbes* probes = GetReflectionProbesPtr())
    {
        // The manager's lock is held while both default reflections are copied, so the record
        // keeps its own values. Without a manager they stay as constructed.
        std::lock_guard<std::mutex> lock(probes->GetMutex());
        std::copy(probes->GetDefaultReflectionData(), probes->GetDefaultReflectionData() + 2,
                  preparedRenderData->defaultReflection);
    }
    return *preparedRenderData;
}
