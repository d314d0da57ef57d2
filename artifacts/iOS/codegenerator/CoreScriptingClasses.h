#pragma once
// The core script module's table ("ZorvaEngine.CoreModule.dll"): the classes and methods engine code calls
// or inspects, resolved in one pass on first use, built once at every scripting start and freed at shutdown.
// Entries are sorted by full class name without regard to case, each class before its methods; an entry
// is null when its lookup failed (a required one logs the miss). Entries join the list with the engine
// code that reads them and the script classes they name.

#include "Runtime/Scripting/ScriptingTypes.h"

// The phase and system types of the player loop ("ZorvaEngine.Experimental.PlayerLoop"), all required; a
// system type is nested in its phase's: CLASS(playerLoop_EarlyUpdate_UpdatePreloading, true,
// "ZorvaEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdatePreloading").
#define ZORVA_CORE_PLAYER_LOOP_PHASE(CLASS, phase)                                                                     \
    CLASS(playerLoop_##phase, true, "ZorvaEngine.Experimental.PlayerLoop", #phase)
#define ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, phase, system)                                                            \
    CLASS(playerLoop_##phase##_##system, true, "ZorvaEngine.Experimental.PlayerLoop", #phase "/" #system)
#define ZORVA_CORE_PLAYER_LOOP_CLASSES(CLASS)                                                                          \
    ZORVA_CORE_PLAYER_LOOP_PHASE(CLASS, EarlyUpdate)                                                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, AnalyticsCoreStatsUpdate)                                        \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, ClearIntermediateRenderers)                                      \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, ClearLines)                                                      \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, DeliverIosPlatformEvents)                                        \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, DirectorSampleTime)                                              \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, DispatchEventQueueEvents)                                        \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, ExecuteMainThreadJobs)                                           \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, GpuTimestamp)                                                    \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, PerformanceAnalyticsUpdate)                                      \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, PhysicsResetInterpolatedTransformPosition)                       \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, PlayerCleanupCachedData)                                         \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, PollHtcsPlayerConnection)                                        \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, PollPlayerConnection)                                            \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, PresentBeforeUpdate)                                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, ProcessMouseInWindow)                                            \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, ProcessRemoteInput)                                              \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, ProfilerStartFrame)                                              \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, RendererNotifyInvisible)                                         \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, ResetFrameStatsAfterPresent)                                     \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, ScriptRunDelayedStartupFrame)                                    \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, SpriteAtlasManagerUpdate)                                        \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, TangoUpdate)                                                     \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, ZorvaWebRequestUpdate)                                           \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, UpdateAllZorvaWebStreams)                                        \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, UpdateAsyncReadbackManager)                                      \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, UpdateCanvasRectTransform)                                       \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, UpdateInputManager)                                              \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, UpdateKinect)                                                    \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, UpdateMainGameViewRect)                                          \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, UpdatePreloading)                                                \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, UpdateStreamingManager)                                          \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, UpdateTextureStreamingManager)                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, EarlyUpdate, XRUpdate)                                                        \
    ZORVA_CORE_PLAYER_LOOP_PHASE(CLASS, FixedUpdate)                                                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, AudioFixedUpdate)                                                \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, ClearLines)                                                      \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, DirectorFixedSampleTime)                                         \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, DirectorFixedUpdate)                                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, DirectorFixedUpdatePostPhysics)                                  \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, LegacyFixedAnimationUpdate)                                      \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, NewInputFixedUpdate)                                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, Physics2DFixedUpdate)                                            \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, PhysicsFixedUpdate)                                              \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, ScriptRunBehaviourFixedUpdate)                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, ScriptRunDelayedFixedFrameRate)                                  \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, FixedUpdate, XRFixedUpdate)                                                   \
    ZORVA_CORE_PLAYER_LOOP_PHASE(CLASS, Initialization)                                                                \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, Initialization, AsyncUploadTimeSlicedUpdate)                                  \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, Initialization, PlayerUpdateTime)                                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, Initialization, SynchronizeInputs)                                            \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, Initialization, SynchronizeState)                                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, Initialization, XREarlyUpdate)                                                \
    ZORVA_CORE_PLAYER_LOOP_PHASE(CLASS, PostLateUpdate)                                                                \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, BatchModeUpdate)                                              \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, ClearImmediateRenderers)                                      \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, DirectorLateUpdate)                                           \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, DirectorRenderImage)                                          \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, EndGraphicsJobsAfterScriptLateUpdate)                         \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, EnlightenRuntimeUpdate)                                       \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, ExecuteGameCenterCallbacks)                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, FinishFrameRendering)                                         \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, GUIClearEvents)                                               \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, InputEndFrame)                                                \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, MemoryFrameMaintenance)                                       \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, ParticleSystemEndUpdateAll)                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, PhysicsSkinnedClothBeginUpdate)                               \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, PhysicsSkinnedClothFinishUpdate)                              \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, PlayerEmitCanvasGeometry)                                     \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, PlayerSendFrameComplete)                                      \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, PlayerSendFramePostPresent)                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, PlayerSendFrameStarted)                                       \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, PlayerUpdateCanvases)                                         \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, PresentAfterDraw)                                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, ProcessWebSendMessages)                                       \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, ProfilerEndFrame)                                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, ProfilerSynchronizeStats)                                     \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, ResetInputAxis)                                               \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, ScriptRunDelayedDynamicFrameRate)                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, ShaderHandleErrors)                                           \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, SortingGroupsUpdate)                                          \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, ThreadedLoadingDebug)                                         \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, TriggerEndOfFrameCallbacks)                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateAllRenderers)                                           \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateAllSkinnedMeshes)                                       \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateAudio)                                                  \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateCanvasRectTransform)                                    \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateCaptureScreenshot)                                      \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateCustomRenderTextures)                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateRectTransform)                                          \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateResolution)                                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateSubstance)                                              \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateVideo)                                                  \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, UpdateVideoTextures)                                          \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, VFXUpdate)                                                    \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PostLateUpdate, XRPostPresent)                                                \
    ZORVA_CORE_PLAYER_LOOP_PHASE(CLASS, PreLateUpdate)                                                                 \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, AIUpdatePostScript)                                            \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, ConstraintManagerUpdate)                                       \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, DirectorDeferredEvaluate)                                      \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, DirectorUpdateAnimationBegin)                                  \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, DirectorUpdateAnimationEnd)                                    \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, EndGraphicsJobsAfterScriptUpdate)                              \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, LegacyAnimationUpdate)                                         \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, ParticleSystemBeginUpdateAll)                                  \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, ScriptRunBehaviourLateUpdate)                                  \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, ZNetUpdate)                                                    \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, UpdateMasterServerInterface)                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreLateUpdate, UpdateNetworkManager)                                          \
    ZORVA_CORE_PLAYER_LOOP_PHASE(CLASS, PreUpdate)                                                                     \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreUpdate, AIUpdate)                                                          \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreUpdate, CheckTexFieldInput)                                                \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreUpdate, IMGUISendQueuedEvents)                                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreUpdate, NewInputUpdate)                                                    \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreUpdate, Physics2DUpdate)                                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreUpdate, PhysicsUpdate)                                                     \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreUpdate, SendMouseEvents)                                                   \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreUpdate, UpdateVideo)                                                       \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, PreUpdate, WindUpdate)                                                        \
    ZORVA_CORE_PLAYER_LOOP_PHASE(CLASS, Update)                                                                        \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, Update, DirectorUpdate)                                                       \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, Update, ScriptRunBehaviourUpdate)                                             \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, Update, ScriptRunDelayedDynamicFrameRate)                                     \
    ZORVA_CORE_PLAYER_LOOP_SYSTEM(CLASS, Update, ScriptRunDelayedTasks)

// CLASS(member, required, nameSpace, className) and METHOD(member, required, nameSpace, className, methodName).
#define ZORVA_CORE_SCRIPTING_CLASSES(CLASS, METHOD)                                                                    \
    CLASS(animationCurve, false, "ZorvaEngine", "AnimationCurve")                                                      \
    METHOD(application_Internal_ApplicationWantsToQuit, true, "ZorvaEngine", "Application",                           \
           "Internal_ApplicationWantsToQuit")                                                                          \
    METHOD(application_CallLowMemory, true, "ZorvaEngine", "Application", "CallLowMemory")                             \
    METHOD(application_Internal_ApplicationQuit, true, "ZorvaEngine", "Application", "Internal_ApplicationQuit")       \
    METHOD(application_InvokeFocusChanged, true, "ZorvaEngine", "Application", "InvokeFocusChanged")                   \
    METHOD(application_InvokeOnBeforeRender, true, "ZorvaEngine", "Application", "InvokeOnBeforeRender")               \
    CLASS(asyncOperation, true, "ZorvaEngine", "AsyncOperation")                                                       \
    METHOD(asyncOperation_InvokeCompletionEvent, true, "ZorvaEngine", "AsyncOperation", "InvokeCompletionEvent")      \
    CLASS(bounds, true, "ZorvaEngine", "Bounds")                                                                       \
    CLASS(boundsInt, true, "ZorvaEngine", "BoundsInt")                                                                 \
    CLASS(camera, true, "ZorvaEngine", "Camera")                                                                       \
    METHOD(camera_FireOnPostRender, true, "ZorvaEngine", "Camera", "FireOnPostRender")                                 \
    METHOD(camera_FireOnPreCull, true, "ZorvaEngine", "Camera", "FireOnPreCull")                                       \
    METHOD(camera_FireOnPreRender, true, "ZorvaEngine", "Camera", "FireOnPreRender")                                   \
    CLASS(color, true, "ZorvaEngine", "Color")                                                                         \
    CLASS(color32, true, "ZorvaEngine", "Color32")                                                                     \
    CLASS(component, true, "ZorvaEngine", "Component")                                                                 \
    CLASS(computeShader, false, "ZorvaEngine", "ComputeShader")                                                        \
    METHOD(computeShader_FindKernel, true, "ZorvaEngine", "ComputeShader", "FindKernel")                               \
    CLASS(contextMenu, true, "ZorvaEngine", "ContextMenu")                                                             \
    CLASS(coroutine, true, "ZorvaEngine", "Coroutine")                                                                 \
    METHOD(cullingGroup_SendEvents, true, "ZorvaEngine", "CullingGroup", "SendEvents")                                 \
    METHOD(debug_CallOverridenDebugHandler, true, "ZorvaEngine", "Debug", "CallOverridenDebugHandler")                 \
    CLASS(defaultExecutionOrder, false, "ZorvaEngine", "DefaultExecutionOrder")                                       \
    CLASS(disallowMultipleComponent, true, "ZorvaEngine", "DisallowMultipleComponent")                                \
    CLASS(excludeFromObjectFactoryAttribute, true, "ZorvaEngine", "ExcludeFromObjectFactoryAttribute")                 \
    CLASS(excludeFromPresetAttribute, true, "ZorvaEngine", "ExcludeFromPresetAttribute")                               \
    CLASS(executeAlways, true, "ZorvaEngine", "ExecuteAlways")                                                         \
    CLASS(executeInEditMode, true, "ZorvaEngine", "ExecuteInEditMode")                                                 \
    METHOD(display_FireDisplaysUpdated, true, "ZorvaEngine", "Display", "FireDisplaysUpdated")                         \
    METHOD(display_RecreateDisplayList, true, "ZorvaEngine", "Display", "RecreateDisplayList")                         \
    METHOD(builtinRuntimeReflectionSystem_New, true,                                                                   \
           "ZorvaEngine.Experimental.Rendering", "BuiltinRuntimeReflectionSystem",                                     \
           "Internal_BuiltinRuntimeReflectionSystem_New")                                                              \
    CLASS(reflectionSystemSettings, true, "ZorvaEngine.Experimental.Rendering",                                        \
          "ScriptableRuntimeReflectionSystemSettings")                                                                 \
    METHOD(reflectionSystemSettings_set_system, true,                                                                  \
           "ZorvaEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemSettings",                          \
           "set_Internal_ScriptableRuntimeReflectionSystemSettings_system")                                            \
    METHOD(reflectionSystemSettings_get_instance, true,                                                                \
           "ZorvaEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemSettings",                          \
           "get_Internal_ScriptableRuntimeReflectionSystemSettings_instance")                                          \
    CLASS(reflectionSystemWrapper, true, "ZorvaEngine.Experimental.Rendering",                                         \
          "ScriptableRuntimeReflectionSystemWrapper")                                                                  \
    METHOD(reflectionSystemWrapper_TickRealtimeProbes, true, "ZorvaEngine.Experimental.Rendering",                     \
           "ScriptableRuntimeReflectionSystemWrapper",                                                                 \
           "Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes")                                     \
    ZORVA_CORE_PLAYER_LOOP_CLASSES(CLASS)                                                                              \
    CLASS(extensionOfNativeClassAttribute, true, "ZorvaEngine", "ExtensionOfNativeClassAttribute")                     \
    CLASS(gradient, false, "ZorvaEngine", "Gradient")                                                                  \
    CLASS(helpURLAttribute, true, "ZorvaEngine", "HelpURLAttribute")                                                   \
    CLASS(hideInInspector, true, "ZorvaEngine", "HideInInspector")                                                     \
    CLASS(iSerializationCallbackReceiver, true, "ZorvaEngine", "ISerializationCallbackReceiver")                       \
    CLASS(layerMask, true, "ZorvaEngine", "LayerMask")                                                                 \
    METHOD(managedStreamHelpers_ManagedStreamLength, true, "ZorvaEngine", "ManagedStreamHelpers",                      \
           "ManagedStreamLength")                                                                                      \
    METHOD(managedStreamHelpers_ManagedStreamRead, true, "ZorvaEngine", "ManagedStreamHelpers", "ManagedStreamRead")   \
    METHOD(managedStreamHelpers_ManagedStreamSeek, true, "ZorvaEngine", "ManagedStreamHelpers", "ManagedStreamSeek")   \
    CLASS(matrix4x4, true, "ZorvaEngine", "Matrix4x4")                                                                 \
    CLASS(mesh, true, "ZorvaEngine", "Mesh")                                                                           \
    METHOD(meshFilter_DontStripMeshFilter, true, "ZorvaEngine", "MeshFilter", "DontStripMeshFilter")                   \
    CLASS(meshRenderer, true, "ZorvaEngine", "MeshRenderer")                                                           \
    METHOD(meshRenderer_DontStripMeshRenderer, true, "ZorvaEngine", "MeshRenderer", "DontStripMeshRenderer")           \
    CLASS(monoBehaviour, true, "ZorvaEngine", "MonoBehaviour")                                                        \
    CLASS(object, true, "ZorvaEngine", "Object")                                                                      \
    CLASS(playableAsset, true, "ZorvaEngine.Playables", "PlayableAsset")                                               \
    METHOD(playableAsset_Internal_CreatePlayable, true, "ZorvaEngine.Playables", "PlayableAsset",                      \
           "Internal_CreatePlayable")                                                                                  \
    METHOD(playableAsset_Internal_GetPlayableAssetDuration, true, "ZorvaEngine.Playables", "PlayableAsset",            \
           "Internal_GetPlayableAssetDuration")                                                                        \
    CLASS(propertyName, true, "ZorvaEngine", "PropertyName")                                                           \
    METHOD(memoryProfiler_PrepareMetadata, true, "ZorvaEngine.Profiling.Memory.Experimental", "MemoryProfiler",       \
           "PrepareMetadata")                                                                                          \
    METHOD(memoryProfiler_FinalizeSnapshot, true, "ZorvaEngine.Profiling.Memory.Experimental", "MemoryProfiler",      \
           "FinalizeSnapshot")                                                                                         \
    METHOD(playerConnection_ConnectedCallbackInternal, true, "ZorvaEngine.Networking.PlayerConnection",               \
           "PlayerConnection", "ConnectedCallbackInternal")                                                            \
    METHOD(playerConnection_DisconnectedCallback, true, "ZorvaEngine.Networking.PlayerConnection", "PlayerConnection", \
           "DisconnectedCallback")                                                                                     \
    METHOD(playerConnection_MessageCallbackInternal, true, "ZorvaEngine.Networking.PlayerConnection",                 \
           "PlayerConnection", "MessageCallbackInternal")                                                              \
    CLASS(quaternion, true, "ZorvaEngine", "Quaternion")                                                               \
    CLASS(rect, true, "ZorvaEngine", "Rect")                                                                           \
    CLASS(rectInt, true, "ZorvaEngine", "RectInt")                                                                     \
    CLASS(rectOffset, false, "ZorvaEngine", "RectOffset")                                                              \
    METHOD(rectTransform_SendReapplyDrivenProperties, true, "ZorvaEngine", "RectTransform",                            \
           "SendReapplyDrivenProperties")                                                                              \
    METHOD(reflectionProbe_CallReflectionProbeEvent, true, "ZorvaEngine", "ReflectionProbe",                           \
           "CallReflectionProbeEvent")                                                                                 \
    METHOD(reflectionProbe_CallSetDefaultReflection, true, "ZorvaEngine", "ReflectionProbe",                           \
           "CallSetDefaultReflection")                                                                                 \
    CLASS(batchRendererGroup, true, "ZorvaEngine.Rendering", "BatchRendererGroup")                                     \
    METHOD(batchRendererGroup_InvokeOnPerformCulling, true, "ZorvaEngine.Rendering", "BatchRendererGroup",             \
           "InvokeOnPerformCulling")                                                                                   \
    METHOD(renderPipelineManager_CleanupRenderPipeline, true, "ZorvaEngine.Rendering", "RenderPipelineManager",        \
           "CleanupRenderPipeline")                                                                                    \
    METHOD(renderPipelineManager_DoRenderLoop_Internal, true, "ZorvaEngine.Rendering", "RenderPipelineManager",        \
           "DoRenderLoop_Internal")                                                                                    \
    CLASS(sphericalHarmonicsL2, true, "ZorvaEngine.Rendering", "SphericalHarmonicsL2")                                 \
    METHOD(supportedRenderingFeatures_FallbackMixedLightingModeByRef, true, "ZorvaEngine.Rendering",                   \
           "SupportedRenderingFeatures", "FallbackMixedLightingModeByRef")                                             \
    METHOD(supportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef, true, "ZorvaEngine.Rendering",                 \
           "SupportedRenderingFeatures", "IsLightmapBakeTypeSupportedByRef")                                           \
    METHOD(supportedRenderingFeatures_IsLightmapsModeSupportedByRef, true, "ZorvaEngine.Rendering",                    \
           "SupportedRenderingFeatures", "IsLightmapsModeSupportedByRef")                                              \
    METHOD(supportedRenderingFeatures_IsMixedLightingModeSupportedByRef, true, "ZorvaEngine.Rendering",                \
           "SupportedRenderingFeatures", "IsMixedLightingModeSupportedByRef")                                          \
    METHOD(spriteAtlasManager_RequestAtlas, false, "ZorvaEngine.U2D", "SpriteAtlasManager", "RequestAtlas")           \
    METHOD(spriteAtlasManager_PostRegisteredAtlas, false, "ZorvaEngine.U2D", "SpriteAtlasManager",                     \
           "PostRegisteredAtlas")                                                                                      \
    CLASS(requireComponent, true, "ZorvaEngine", "RequireComponent")                                                  \
    CLASS(runtimeInitializeOnLoadMethodAttribute, true, "ZorvaEngine", "RuntimeInitializeOnLoadMethodAttribute")       \
    METHOD(sceneManager_Internal_SceneLoaded, true, "ZorvaEngine.SceneManagement", "SceneManager",                    \
           "Internal_SceneLoaded")                                                                                     \
    METHOD(sceneManager_Internal_SceneUnloaded, true, "ZorvaEngine.SceneManagement", "SceneManager",                  \
           "Internal_SceneUnloaded")                                                                                   \
    METHOD(sceneManager_Internal_ActiveSceneChanged, true, "ZorvaEngine.SceneManagement", "SceneManager",             \
           "Internal_ActiveSceneChanged")                                                                              \
    CLASS(scriptableObject, true, "ZorvaEngine", "ScriptableObject")                                                  \
    CLASS(preserveAttribute, true, "ZorvaEngine.Scripting", "PreserveAttribute")                                       \
    METHOD(sendMouseEvents_DoSendMouseEvents, true, "ZorvaEngine", "SendMouseEvents", "DoSendMouseEvents")             \
    METHOD(sendMouseEvents_SetMouseMoved, true, "ZorvaEngine", "SendMouseEvents", "SetMouseMoved")                     \
    CLASS(formerlySerializedAsAttribute, true, "ZorvaEngine.Serialization", "FormerlySerializedAsAttribute")           \
    CLASS(serializeField, true, "ZorvaEngine", "SerializeField")                                                       \
    CLASS(serializePrivateVariables, true, "ZorvaEngine", "SerializePrivateVariables")                                 \
    CLASS(serializeReference, true, "ZorvaEngine", "SerializeReference")                                               \
    METHOD(setupCoroutine_InvokeMoveNext, true, "ZorvaEngine", "SetupCoroutine", "InvokeMoveNext")                     \
    METHOD(setupCoroutine_InvokeMember, true, "ZorvaEngine", "SetupCoroutine", "InvokeMember")                         \
    METHOD(stackTraceUtility_PostprocessStacktrace, true, "ZorvaEngine", "StackTraceUtility", "PostprocessStacktrace") \
    METHOD(stackTraceUtility_ExtractStringFromExceptionInternal, true, "ZorvaEngine", "StackTraceUtility",            \
           "ExtractStringFromExceptionInternal")                                                                       \
    METHOD(stackTraceUtility_SetProjectFolder, false, "ZorvaEngine", "StackTraceUtility", "SetProjectFolder")         \
    CLASS(trackedReference, true, "ZorvaEngine", "TrackedReference")                                                   \
    CLASS(vector2, true, "ZorvaEngine", "Vector2")                                                                     \
    CLASS(vector2Int, true, "ZorvaEngine", "Vector2Int")                                                               \
    CLASS(vector3, true, "ZorvaEngine", "Vector3")                                                                     \
    CLASS(vector3Int, true, "ZorvaEngine", "Vector3Int")                                                               \
    CLASS(vector4, true, "ZorvaEngine", "Vector4")                                                                     \
    CLASS(waitForEndOfFrame, true, "ZorvaEngine", "WaitForEndOfFrame")                                                 \
    CLASS(waitForFixedUpdate, true, "ZorvaEngine", "WaitForFixedUpdate")                                               \
    CLASS(waitForSeconds, true, "ZorvaEngine", "WaitForSeconds")                                                       \
    CLASS(zorvaException, true, "ZorvaEngine", "ZorvaException")                                                       \
    METHOD(zorvaSynchronizationContext_ExecuteTasks, true, "ZorvaEngine", "ZorvaSynchronizationContext",              \
           "ExecuteTasks")                                                                                             \
    METHOD(zorvaSynchronizationContext_InitializeSynchronizationContext, true, "ZorvaEngine",                         \
           "ZorvaSynchronizationContext", "InitializeSynchronizationContext")

struct CoreScriptingClasses
{
#define ZORVA_CORE_CLASS_MEMBER(member, required, nameSpace, className) ScriptingClassPtr member;
#define ZORVA_CORE_METHOD_MEMBER(member, required, nameSpace, className, methodName) ScriptingMethodPtr member;
    ZORVA_CORE_SCRIPTING_CLASSES(ZORVA_CORE_CLASS_MEMBER, ZORVA_CORE_METHOD_MEMBER)
#undef ZORVA_CORE_CLASS_MEMBER
#undef ZORVA_CORE_METHOD_MEMBER

    // The table, built on first use (and its build and free functions entered for later scripting starts).
    static CoreScriptingClasses& Get();
    static bool IsBuilt();
    static void Initialize();
    static void Cleanup();

    // The table as another thread reads it (the log's stack-trace step on a web request's thread): it stands
    // until the read ends, and the build and the free wait for the reads that hold it. Null while the table is
    // not built or is being built or freed; a read never waits, so a step that logs within it cannot block.
    class SharedRead
    {
    public:
        SharedRead();
        ~SharedRead();
        SharedRead(const SharedRead&) = delete;
        SharedRead& operator=(const SharedRead&) = delete;
        const CoreScriptingClasses* Table() const { return m_Table; }

    private:
        const CoreScriptingClasses* m_Table = nullptr;
        bool m_Counted = false;
        bool m_Locked = false;
    };
};
