#include "Runtime/Camera/CameraCullingPass.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Camera/ReflectionProbeCulling.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <cstring>

namespace
{
// The visible renderers someone listens to, gathered by the scene culling jobs from the survivors of their own
// slices (the nodes are in the job's cache then): per range and slice, the node indices kept. The merge after
// the culling appends them in range and slice order, so the lists follow the visible lists.
struct CallbackCollection
{
    bool typeHasCallbacks[kRendererTypeCount];
    bool anyTypeHasCallbacks;
    // Ranges of the renderer scene that hold no renderer of a type with callbacks: their survivors need no
    // look at their renderers (one bit per range below 32).
    uint32_t untypedRanges;
    int32_t rangeCount;
    // rangeCount x kMaxJobRanges lists.
    dynamic_array<int32_t>* kept;
};

void CollectSurvivors(void* userData, int32_t range, int32_t slice, const SceneNode* nodes, const IndexList& survivors)
{
    CallbackCollection& state = *static_cast<CallbackCollection*>(userData);
    if (range >= state.rangeCount || slice >= kMaxJobRanges)
        return;
    dynamic_array<int32_t>& kept = state.kept[range * kMaxJobRanges + slice];
    if (!state.anyTypeHasCallbacks || (range < 32 && (state.untypedRanges & (1u << range)) != 0))
    {
        for (int32_t i = 0; i < survivors.size; ++i)
            if ((nodes[survivors.indices[i]].flags & kSceneNodeHasWillRenderObject) != 0)
                kept.push_back(survivors.indices[i]);
        return;
    }
    // The renderers' types are the cache misses here: their loads start some nodes ahead.
    constexpr int32_t kAhead = 16;
    for (int32_t i = 0; i < survivors.size && i < kAhead; ++i)
        nodes[survivors.indices[i]].renderer->PrefetchRendererType();
    for (int32_t i = 0; i < survivors.size; ++i)
    {
        if (i + kAhead < survivors.size)
            nodes[survivors.indices[i + kAhead]].renderer->PrefetchRendererType();
        const int32_t index = survivors.indices[i];
        const SceneNode& node = nodes[index];
        if ((node.flags & kSceneNodeHasWillRenderObject) != 0 ||
            state.typeHasCallbacks[node.renderer->GetRendererType() & (kRendererTypeCount - 1)])
            kept.push_back(index);
    }
}

CallbackCollection* BeginCallbackCollection(const CullResults& results)
{
    const int32_t rangeCount = results.cullingOutput.totalVisibleListsCount < results.parameters.sceneRangeCount
                                   ? results.cullingOutput.totalVisibleListsCount
                                   : results.parameters.sceneRangeCount;
    if (rangeCount <= 0 || results.cullingOutput.visible == nullptr || results.parameters.sceneRanges == nullptr)
        return nullptr;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    bool typeHasCallbacks[kRendererTypeCount];
    uint32_t callbackTypes = 0;
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        typeHasCallbacks[type] = callbacks.willRender[type].GetNumRegistered() != 0;
        callbackTypes |= typeHasCallbacks[type] ? 1u << type : 0u;
    }
    const RendererScene& scene = GetRendererScene();
    uint32_t untypedRanges = 0;
    if ((scene.GetRendererTypesAdded() & callbackTypes) == 0)
        for (int32_t range = 0; range < rangeCount && range < 32; ++range)
            if (scene.IsOwnRange(results.parameters.sceneRanges[range].nodes))
                untypedRanges |= 1u << range;
    // Where every range with nodes is the scene's own, holds no type with callbacks and no node was ever marked
    // for the message, no survivor can be kept: nothing to collect.
    if (!scene.WillRenderObjectMarked())
    {
        bool anyKept = false;
        for (int32_t range = 0; range < rangeCount && !anyKept; ++range)
            anyKept = results.parameters.sceneRanges[range].count != 0 &&
                      (range >= 32 || (untypedRanges & (1u << range)) == 0);
        if (!anyKept)
            return nullptr;
    }
    CallbackCollection* state = ZORVA_NEW(CallbackCollection, kMemTempJobAlloc)();
    state->rangeCount = rangeCount;
    std::memcpy(state->typeHasCallbacks, typeHasCallbacks, sizeof(typeHasCallbacks));
    state->anyTypeHasCallbacks = callbackTypes != 0;
    state->untypedRanges = untypedRanges;
    const size_t lists = size_t(rangeCount) * kMaxJobRanges;
    state->kept =
        static_cast<dynamic_array<int32_t>*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(dynamic_array<int32_t>) * lists));
    for (size_t i = 0; i < lists; ++i)
        new (&state->kept[i]) dynamic_array<int32_t>(kMemTempJobAlloc);
    return state;
}

void FinishCallbackCollection(CallbackCollection* state, CullResults& results)
{
    if (state == nullptr)
        return;
    for (int32_t range = 0; range < state->rangeCount; ++range)
    {
        const SceneNode* nodes = results.parameters.sceneRanges[range].nodes;
        for (int32_t slice = 0; slice < kMaxJobRanges; ++slice)
        {
            dynamic_array<int32_t>& kept = state->kept[range * kMaxJobRanges + slice];
            for (int32_t index : kept)
            {
                const SceneNode& node = nodes[index];
                if ((node.flags & kSceneNodeHasWillRenderObject) != 0)
                    results.willRenderObjectRenderers.push_back(node.renderer);
                const uint32_t type = node.renderer->GetRendererType() & (kRendererTypeCount - 1);
                if (state->typeHasCallbacks[type])
                    results.visibleRenderersByType[type].push_back(node.renderer);
            }
            kept.~dynamic_array<int32_t>();
        }
    }
    ZORVA_FREE(kMemTempJobAlloc, state->kept);
    ZORVA_DELETE(state, kMemTempJobAlloc);
}
} // namespace

void SendWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    if (renderers.empty())
        return;
    RendererScene& scene = GetRendererScene();
    scene.SetLocked(true);
    for (BaseRenderer* renderer : renderers)
    {
        // Only components set the node's message bit.
        MessageData data;
        static_cast<Renderer*>(renderer)->SendMessage(kOnWillRenderObject, data);
    }
    scene.SetLocked(false);
}

void CullScene(CullResults& results)
{
    CullingParameters& parameters = results.parameters;
    CullingOutput& output = results.cullingOutput;
    // No batch renderer groups exist: nothing to cull for them. The jobs also sort out the visible renderers
    // that callbacks wait for.
    CallbackCollection* collection = BeginCallbackCollection(results);
    SceneCullingObserver observer;
    if (collection != nullptr)
        observer = SceneCullingObserver{&CollectSurvivors, collection};
    ScheduleSceneCullingJobs(results.sceneCullingFence, results.staticOcclusionFence, parameters, output, observer);

    // The light manager's lights, and those the light-culling callbacks add.
    LightCulling lights(results.cameraCullingParameters, parameters.cullingPlanes, parameters.cullingPlaneCount,
                        parameters.sceneCullingMask);
    results.visibleLights.Clear();
    DestroyShadowCasterCullingRecords(results);
    const bool shadows = parameters.cullLights && (results.cameraCullingParameters.flags & kCameraCullShadows) != 0 &&
                         results.cameraCullingParameters.shadowDistance > 0.0f;
    if (parameters.cullLights)
    {
        lights.CollectAndAddDirectional(results.visibleLights);
        if (shadows)
        {
            const QualitySettings* quality = GetQualitySettingsPtr();
            results.shadowCullData = ZORVA_NEW(ShadowCullData, kMemTempJobAlloc)();
            SetupShadowCullData(results.cameraCullingParameters, results.replacementShader, parameters,
                                quality != nullptr ? quality->GetCurrent().shadowProjection : 0,
                                *results.shadowCullData);
            const int32_t first = CreateShadowCasterCullingRecords(results, 0, results.visibleLights.directionalCount);
            CullDirectionalShadowCasters(results, first, int32_t(results.shadowedLights.size()));
        }
        lights.SetOcclusion(output);
        lights.ScheduleJobs(results.lightCullingFence, results.staticOcclusionFence);
    }
    results.visibleReflectionProbes.clear();
    if (parameters.cullReflectionProbes)
        ScheduleReflectionProbeCulling(results.reflectionProbeFences[0], parameters, results.visibleReflectionProbes);

    CompleteFence(results.sceneCullingFence);
    if (parameters.cullLights)
    {
        CompleteFence(results.lightCullingFence);
        lights.Finish(results.visibleLights);
        if (shadows && parameters.renderingPath != 0)
        {
            const int32_t first = CreateShadowCasterCullingRecords(results, results.visibleLights.directionalCount,
                                                                   int32_t(results.visibleLights.lights.size()));
            CullLocalLightShadowCasters(results, first, int32_t(results.shadowedLights.size()));
        }
    }
    results.hasMainLight = results.visibleLights.hasMainLight;
    results.hasShadowedLight = results.visibleLights.hasDirectionalShadows;
    // The caster jobs read the renderers' bounds, which the handlers below may move.
    for (ShadowedLight* light : results.shadowedLights)
        CompleteFence(light->fence);
    // The callback collection reads the renderers' data words that becoming visible writes: it finishes first.
    FinishCallbackCollection(collection, results);
    if (parameters.sceneRanges != nullptr)
        GetModuleCallbackRecord().afterCulling.Invoke(output, parameters.sceneRanges);
    // The visible instanced terrain patches become the terrain's render-node sources.
    if (ITerrainManager* terrains = GetITerrainManager())
        if (results.terrainCullRecords != nullptr && output.visible != nullptr &&
            output.totalVisibleListsCount > kSceneRangeTerrainPatches)
            terrains->AddTerrainRenderNodes(results.terrainCullRecords, output.visible[kSceneRangeTerrainPatches],
                                            results.extraNodeSources);
    SendWillRenderObject(results.willRenderObjectRenderers);
    // The handlers may have moved renderers.
    if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr())
        manager->UpdateAll(GetRendererScene());
}
