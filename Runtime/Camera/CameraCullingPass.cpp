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
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

namespace
{
// One job per scene range keeps the positions of the renderers someone listens to; the completion appends
// them in range order, so the lists follow the visible lists.
struct CallbackCollection
{
    CullResults* results;
    bool typeHasCallbacks[kRendererTypeCount];
    int32_t rangeCount;
    dynamic_array<int32_t>* kept;
};

void CollectRangeJob(void* userData, unsigned range)
{
    CallbackCollection& state = *static_cast<CallbackCollection*>(userData);
    const CullingOutput& output = state.results->cullingOutput;
    const IndexList& visible = output.visible[range];
    const SceneNode* nodes = state.results->parameters.sceneRanges[range].nodes;
    dynamic_array<int32_t>& kept = state.kept[range];
    for (int32_t i = 0; i < visible.size; ++i)
    {
        const SceneNode& node = nodes[visible.indices[i]];
        const uint32_t type = node.renderer != nullptr ? node.renderer->GetRendererType() : 0;
        if ((node.flags & kSceneNodeHasWillRenderObject) != 0 ||
            state.typeHasCallbacks[type & (kRendererTypeCount - 1)])
            kept.push_back(i);
    }
}

void CollectComplete(void* userData)
{
    CallbackCollection* state = static_cast<CallbackCollection*>(userData);
    CullResults& results = *state->results;
    for (int32_t range = 0; range < state->rangeCount; ++range)
    {
        const IndexList& visible = results.cullingOutput.visible[range];
        const SceneNode* nodes = results.parameters.sceneRanges[range].nodes;
        for (int32_t position : state->kept[range])
        {
            const SceneNode& node = nodes[visible.indices[position]];
            if ((node.flags & kSceneNodeHasWillRenderObject) != 0)
                results.willRenderObjectRenderers.push_back(node.renderer);
            const uint32_t type = node.renderer->GetRendererType() & (kRendererTypeCount - 1);
            if (state->typeHasCallbacks[type])
                results.visibleRenderersByType[type].push_back(node.renderer);
        }
        state->kept[range].~dynamic_array<int32_t>();
    }
    ZORVA_FREE(kMemTempJobAlloc, state->kept);
    ZORVA_DELETE(state, kMemTempJobAlloc);
}
} // namespace

void CollectRendererCallbacks(CullResults& results)
{
    const int32_t rangeCount = results.cullingOutput.totalVisibleListsCount < results.parameters.sceneRangeCount
                                   ? results.cullingOutput.totalVisibleListsCount
                                   : results.parameters.sceneRangeCount;
    if (rangeCount <= 0 || results.cullingOutput.visible == nullptr)
        return;
    CallbackCollection* state = ZORVA_NEW(CallbackCollection, kMemTempJobAlloc)();
    state->results = &results;
    state->rangeCount = rangeCount;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        state->typeHasCallbacks[type] = callbacks.willRender[type].GetNumRegistered() != 0;
    state->kept = static_cast<dynamic_array<int32_t>*>(
        ZORVA_MALLOC(kMemTempJobAlloc, sizeof(dynamic_array<int32_t>) * size_t(rangeCount)));
    for (int32_t i = 0; i < rangeCount; ++i)
        new (&state->kept[i]) dynamic_array<int32_t>(kMemTempJobAlloc);

    if (!JobQueueExists())
    {
        CompleteFence(results.sceneCullingFence);
        for (int32_t i = 0; i < rangeCount; ++i)
            CollectRangeJob(state, unsigned(i));
        CollectComplete(state);
        return;
    }
    JobKickBatch kick;
    kick.ScheduleJobForEachDepends(results.rendererSortingFence, &CollectRangeJob, state, unsigned(rangeCount),
                                   &CollectComplete, results.sceneCullingFence);
}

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
    // No batch renderer groups exist: nothing to cull for them.
    ScheduleSceneCullingJobs(results.sceneCullingFence, results.staticOcclusionFence, parameters, output);
    CollectRendererCallbacks(results);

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
    CompleteFence(results.rendererSortingFence);
    if (parameters.sceneRanges != nullptr)
        GetModuleCallbackRecord().afterCulling.Invoke(output, parameters.sceneRanges);
    SendWillRenderObject(results.willRenderObjectRenderers);
    // The handlers may have moved renderers.
    if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr())
        manager->UpdateAll(GetRendererScene());
}
