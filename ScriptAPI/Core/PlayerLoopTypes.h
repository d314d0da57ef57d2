/*
 * Declares marker types whose only content is their identity: each phase is a struct, and each
 * system is a struct nested in its phase by one helper macro. The nesting is what keeps systems
 * apart, since some system names occur in two phases. Nothing here records a running order; the
 * phases and, with few exceptions, the systems are listed alphabetically, so position must not be
 * read as sequence. To add a system, place one macro line inside its phase, above the #undef that
 * keeps the macro from leaking into including files.
 */
#pragma once
// ZorvaEngine.Experimental.PlayerLoop: one empty value type per phase of the player loop and one nested in it
// per system ("EarlyUpdate/UpdatePreloading"). They carry no data: the engine labels the nodes of its loop
// with their classes, so that scripts can tell the phases and systems apart. Some systems have a type but no
// node in the default loop.

#include "Tarvik/ClassOf.h"

// A system type, declared inside its phase's type.
#define ZORVA_PLAYER_LOOP_SYSTEM_TYPE(System)                                                                          \
    struct System                                                                                                      \
    {                                                                                                                  \
        TARVIK_STRUCT(System)                                                                                          \
    };

namespace ZorvaEngine::Experimental::PlayerLoop
{
// ClearLines here is a different type from FixedUpdate::ClearLines, and UpdateCanvasRectTransform
// from the one in PostLateUpdate; outside the phase each has to be written with its phase name.
// Repeating a name within one phase would be a redefinition and fail to compile.
// ProfilerStartFrame is declared here, while ProfilerEndFrame sits in PostLateUpdate.
struct EarlyUpdate
{
    // The phase takes the same class macro as its systems, so a node can be labelled with the
    // phase as well as with a system. The macro gets the bare name only: both ClearLines types
    // pass ClearLines.
    TARVIK_STRUCT(EarlyUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(AnalyticsCoreStatsUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ClearIntermediateRenderers)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ClearLines)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DeliverIosPlatformEvents)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DirectorSampleTime)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DispatchEventQueueEvents)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ExecuteMainThreadJobs)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(GpuTimestamp)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PerformanceAnalyticsUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PhysicsResetInterpolatedTransformPosition)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PlayerCleanupCachedData)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PollHtcsPlayerConnection)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PollPlayerConnection)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PresentBeforeUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ProcessMouseInWindow)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ProcessRemoteInput)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ProfilerStartFrame)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(RendererNotifyInvisible)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ResetFrameStatsAfterPresent)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ScriptRunDelayedStartupFrame)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(SpriteAtlasManagerUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(TangoUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ZorvaWebRequestUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateAllZorvaWebStreams)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateAsyncReadbackManager)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateCanvasRectTransform)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateInputManager)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateKinect)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateMainGameViewRect)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdatePreloading)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateStreamingManager)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateTextureStreamingManager)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(XRUpdate)
};
// The physics names of this phase are close to those in PreUpdate: PhysicsFixedUpdate and
// Physics2DFixedUpdate belong here, PhysicsUpdate and Physics2DUpdate there. NewInputFixedUpdate
// and NewInputUpdate are divided in the same way.
struct FixedUpdate
{
    TARVIK_STRUCT(FixedUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(AudioFixedUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ClearLines)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DirectorFixedSampleTime)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DirectorFixedUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DirectorFixedUpdatePostPhysics)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(LegacyFixedAnimationUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(NewInputFixedUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(Physics2DFixedUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PhysicsFixedUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ScriptRunBehaviourFixedUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ScriptRunDelayedFixedFrameRate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(XRFixedUpdate)
};
// XREarlyUpdate is nested here and not in EarlyUpdate, whose own XR type is XRUpdate, so a
// system's name does not reliably tell its phase.
struct Initialization
{
    TARVIK_STRUCT(Initialization)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(AsyncUploadTimeSlicedUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PlayerUpdateTime)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(SynchronizeInputs)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(SynchronizeState)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(XREarlyUpdate)
};
// UpdateVideo also exists in PreUpdate, ScriptRunDelayedDynamicFrameRate in Update and
// UpdateCanvasRectTransform in EarlyUpdate; code that looks for one of these must compare the
// qualified type, since the short name fits two. ParticleSystemEndUpdateAll is here, but
// ParticleSystemBeginUpdateAll is in PreLateUpdate.
struct PostLateUpdate
{
    TARVIK_STRUCT(PostLateUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(BatchModeUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ClearImmediateRenderers)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DirectorLateUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DirectorRenderImage)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(EndGraphicsJobsAfterScriptLateUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(EnlightenRuntimeUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ExecuteGameCenterCallbacks)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(FinishFrameRendering)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(GUIClearEvents)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(InputEndFrame)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(MemoryFrameMaintenance)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ParticleSystemEndUpdateAll)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PhysicsSkinnedClothBeginUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PhysicsSkinnedClothFinishUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PlayerEmitCanvasGeometry)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PlayerSendFrameComplete)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PlayerSendFramePostPresent)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PlayerSendFrameStarted)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PlayerUpdateCanvases)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PresentAfterDraw)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ProcessWebSendMessages)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ProfilerEndFrame)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ProfilerSynchronizeStats)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ResetInputAxis)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ScriptRunDelayedDynamicFrameRate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ShaderHandleErrors)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(SortingGroupsUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ThreadedLoadingDebug)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(TriggerEndOfFrameCallbacks)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateAllRenderers)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateAllSkinnedMeshes)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateAudio)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateCanvasRectTransform)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateCaptureScreenshot)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateCustomRenderTextures)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateRectTransform)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateResolution)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateSubstance)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateVideo)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateVideoTextures)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(VFXUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(XRPostPresent)
};
// ScriptRunBehaviourLateUpdate belongs to this phase and not to PostLateUpdate, while
// DirectorLateUpdate is found there. The two graphics job types are split as well:
// EndGraphicsJobsAfterScriptUpdate is here, EndGraphicsJobsAfterScriptLateUpdate there.
struct PreLateUpdate
{
    TARVIK_STRUCT(PreLateUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(AIUpdatePostScript)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ConstraintManagerUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DirectorDeferredEvaluate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DirectorUpdateAnimationBegin)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DirectorUpdateAnimationEnd)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(EndGraphicsJobsAfterScriptUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(LegacyAnimationUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ParticleSystemBeginUpdateAll)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ScriptRunBehaviourLateUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ZNetUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateMasterServerInterface)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateNetworkManager)
};
// AIUpdate is declared here and AIUpdatePostScript in PreLateUpdate, as two unrelated types.
// UpdateVideo shares its name with a system of PostLateUpdate, but UpdateVideoTextures exists only
// there.
struct PreUpdate
{
    TARVIK_STRUCT(PreUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(AIUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(CheckTexFieldInput)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(IMGUISendQueuedEvents)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(NewInputUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(Physics2DUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(PhysicsUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(SendMouseEvents)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(UpdateVideo)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(WindUpdate)
};
// Despite the similar names, this struct is neither a base of PreUpdate and the other phases nor
// derived from them. A nested type cannot carry the name of its enclosing type, so a system called
// Update could not be declared here. ScriptRunBehaviourUpdate has its fixed and late relatives in
// FixedUpdate and PreLateUpdate.
struct Update
{
    TARVIK_STRUCT(Update)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(DirectorUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ScriptRunBehaviourUpdate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ScriptRunDelayedDynamicFrameRate)
    ZORVA_PLAYER_LOOP_SYSTEM_TYPE(ScriptRunDelayedTasks)
};
} // namespace ZorvaEngine::Experimental::PlayerLoop

#undef ZORVA_PLAYER_LOOP_SYSTEM_TYPE
