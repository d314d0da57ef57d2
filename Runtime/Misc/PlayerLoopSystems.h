/*
 * Two macro lists, one of systems and one of phases, generate the enums and tables that describe
 * the default loop, so that index, name and node position cannot drift apart. A user passes a
 * macro for X, which is expanded once per row: here the rows become enumerators, and
 * PlayerLoop.cpp expands the same lists into its info and name tables. The system index ties these
 * together, selecting the info row, the script type and the function slot. Rows of one phase must
 * stay together, in the order of the phase list, because the loop is built in a single forward
 * pass.
 */
#pragma once
// The systems of the default player loop, in loop order: phase, system name and who fills the slot. The
// names are those of the script-side phase and system types ("EarlyUpdate/UpdatePreloading"), so that
// logs and tests can name every node. A name standing in two phases is two systems with two slots.

#include <cstdint>

// X(phase, system, owner); owner is Core (bound by the player frame), Empty (nothing fills it) or Module
// (a feature module stores its function when it registers).
#define ZORVA_PLAYER_LOOP_SYSTEMS(X)                                                                                   \
    X(Initialization, PlayerUpdateTime, Core)                                                                          \
    X(Initialization, AsyncUploadTimeSlicedUpdate, Core)                                                               \
    X(Initialization, SynchronizeInputs, Empty)                                                                        \
    X(Initialization, SynchronizeState, Empty)                                                                         \
    X(Initialization, XREarlyUpdate, Module)                                                                           \
    X(EarlyUpdate, PollPlayerConnection, Empty)                                                                        \
    X(EarlyUpdate, ProfilerStartFrame, Empty)                                                                          \
    X(EarlyUpdate, GpuTimestamp, Core)                                                                                 \
    X(EarlyUpdate, AnalyticsCoreStatsUpdate, Module)                                                                   \
    X(EarlyUpdate, ZorvaWebRequestUpdate, Module)                                                                      \
    X(EarlyUpdate, ExecuteMainThreadJobs, Core)                                                                        \
    X(EarlyUpdate, ProcessMouseInWindow, Core)                                                                         \
    X(EarlyUpdate, ClearIntermediateRenderers, Empty)                                                                  \
    X(EarlyUpdate, ClearLines, Core)                                                                                   \
    X(EarlyUpdate, PresentBeforeUpdate, Core)                                                                          \
    X(EarlyUpdate, ResetFrameStatsAfterPresent, Core)                                                                  \
    X(EarlyUpdate, UpdateAllZorvaWebStreams, Empty)                                                                    \
    X(EarlyUpdate, UpdateAsyncReadbackManager, Module)                                                                 \
    X(EarlyUpdate, UpdateStreamingManager, Module)                                                                     \
    X(EarlyUpdate, UpdateTextureStreamingManager, Core)                                                                \
    X(EarlyUpdate, UpdatePreloading, Core)                                                                             \
    X(EarlyUpdate, RendererNotifyInvisible, Core)                                                                      \
    X(EarlyUpdate, PlayerCleanupCachedData, Core)                                                                      \
    X(EarlyUpdate, UpdateMainGameViewRect, Empty)                                                                      \
    X(EarlyUpdate, UpdateCanvasRectTransform, Module)                                                                  \
    X(EarlyUpdate, XRUpdate, Module)                                                                                   \
    X(EarlyUpdate, UpdateInputManager, Core)                                                                           \
    X(EarlyUpdate, ProcessRemoteInput, Empty)                                                                          \
    X(EarlyUpdate, TangoUpdate, Empty)                                                                                 \
    X(EarlyUpdate, ScriptRunDelayedStartupFrame, Core)                                                                 \
    X(EarlyUpdate, UpdateKinect, Empty)                                                                                \
    X(EarlyUpdate, DeliverIosPlatformEvents, Core)                                                                     \
    X(EarlyUpdate, DispatchEventQueueEvents, Empty)                                                                    \
    X(EarlyUpdate, DirectorSampleTime, Module)                                                                         \
    X(EarlyUpdate, PhysicsResetInterpolatedTransformPosition, Module)                                                  \
    X(EarlyUpdate, SpriteAtlasManagerUpdate, Module)                                                                   \
    X(EarlyUpdate, PerformanceAnalyticsUpdate, Module)                                                                 \
    X(FixedUpdate, ClearLines, Core)                                                                                   \
    X(FixedUpdate, NewInputFixedUpdate, Module)                                                                        \
    X(FixedUpdate, DirectorFixedSampleTime, Module)                                                                    \
    X(FixedUpdate, AudioFixedUpdate, Module)                                                                           \
    X(FixedUpdate, ScriptRunBehaviourFixedUpdate, Core)                                                                \
    X(FixedUpdate, DirectorFixedUpdate, Module)                                                                        \
    X(FixedUpdate, LegacyFixedAnimationUpdate, Module)                                                                 \
    X(FixedUpdate, XRFixedUpdate, Module)                                                                              \
    X(FixedUpdate, PhysicsFixedUpdate, Module)                                                                         \
    X(FixedUpdate, Physics2DFixedUpdate, Module)                                                                       \
    X(FixedUpdate, DirectorFixedUpdatePostPhysics, Module)                                                             \
    X(FixedUpdate, ScriptRunDelayedFixedFrameRate, Core)                                                               \
    X(PreUpdate, PhysicsUpdate, Module)                                                                                \
    X(PreUpdate, Physics2DUpdate, Module)                                                                              \
    X(PreUpdate, CheckTexFieldInput, Core)                                                                             \
    X(PreUpdate, IMGUISendQueuedEvents, Module)                                                                        \
    X(PreUpdate, NewInputUpdate, Module)                                                                               \
    X(PreUpdate, SendMouseEvents, Core)                                                                                \
    X(PreUpdate, AIUpdate, Module)                                                                                     \
    X(PreUpdate, WindUpdate, Module)                                                                                   \
    X(PreUpdate, UpdateVideo, Module)                                                                                  \
    X(Update, ScriptRunBehaviourUpdate, Core)                                                                          \
    X(Update, ScriptRunDelayedDynamicFrameRate, Core)                                                                  \
    X(Update, ScriptRunDelayedTasks, Core)                                                                             \
    X(Update, DirectorUpdate, Module)                                                                                  \
    X(PreLateUpdate, AIUpdatePostScript, Module)                                                                       \
    X(PreLateUpdate, DirectorUpdateAnimationBegin, Module)                                                             \
    X(PreLateUpdate, LegacyAnimationUpdate, Module)                                                                    \
    X(PreLateUpdate, DirectorUpdateAnimationEnd, Module)                                                               \
    X(PreLateUpdate, DirectorDeferredEvaluate, Module)                                                                 \
    X(PreLateUpdate, EndGraphicsJobsAfterScriptUpdate, Module)                                                         \
    X(PreLateUpdate, ParticleSystemBeginUpdateAll, Module)                                                             \
    X(PreLateUpdate, ScriptRunBehaviourLateUpdate, Core)                                                               \
    X(PreLateUpdate, ConstraintManagerUpdate, Module)                                                                  \
    X(PostLateUpdate, PlayerSendFrameStarted, Core)                                                                    \
    X(PostLateUpdate, DirectorLateUpdate, Module)                                                                      \
    X(PostLateUpdate, ScriptRunDelayedDynamicFrameRate, Core)                                                          \
    X(PostLateUpdate, PhysicsSkinnedClothBeginUpdate, Module)                                                          \
    X(PostLateUpdate, UpdateRectTransform, Module)                                                                     \
    X(PostLateUpdate, UpdateCanvasRectTransform, Module)                                                               \
    X(PostLateUpdate, PlayerUpdateCanvases, Core)                                                                      \
    X(PostLateUpdate, UpdateAudio, Module)                                                                             \
    X(PostLateUpdate, VFXUpdate, Module)                                                                               \
    X(PostLateUpdate, ParticleSystemEndUpdateAll, Module)                                                              \
    X(PostLateUpdate, EndGraphicsJobsAfterScriptLateUpdate, Module)                                                    \
    X(PostLateUpdate, UpdateCustomRenderTextures, Core)                                                                \
    X(PostLateUpdate, UpdateAllRenderers, Core)                                                                        \
    X(PostLateUpdate, EnlightenRuntimeUpdate, Module)                                                                  \
    X(PostLateUpdate, UpdateAllSkinnedMeshes, Module)                                                                  \
    X(PostLateUpdate, ProcessWebSendMessages, Core)                                                                    \
    X(PostLateUpdate, SortingGroupsUpdate, Module)                                                                     \
    X(PostLateUpdate, UpdateVideoTextures, Module)                                                                     \
    X(PostLateUpdate, UpdateVideo, Module)                                                                             \
    X(PostLateUpdate, DirectorRenderImage, Module)                                                                     \
    X(PostLateUpdate, PlayerEmitCanvasGeometry, Core)                                                                  \
    X(PostLateUpdate, PhysicsSkinnedClothFinishUpdate, Module)                                                         \
    X(PostLateUpdate, FinishFrameRendering, Core)                                                                      \
    X(PostLateUpdate, BatchModeUpdate, Core)                                                                           \
    X(PostLateUpdate, PlayerSendFrameComplete, Core)                                                                   \
    X(PostLateUpdate, UpdateCaptureScreenshot, Module)                                                                 \
    X(PostLateUpdate, PresentAfterDraw, Core)                                                                          \
    X(PostLateUpdate, ClearImmediateRenderers, Core)                                                                   \
    X(PostLateUpdate, PlayerSendFramePostPresent, Core)                                                                \
    X(PostLateUpdate, UpdateResolution, Core)                                                                          \
    X(PostLateUpdate, InputEndFrame, Core)                                                                             \
    X(PostLateUpdate, TriggerEndOfFrameCallbacks, Core)                                                                \
    X(PostLateUpdate, GUIClearEvents, Core)                                                                            \
    X(PostLateUpdate, ShaderHandleErrors, Core)                                                                        \
    X(PostLateUpdate, ResetInputAxis, Core)                                                                            \
    X(PostLateUpdate, ThreadedLoadingDebug, Empty)                                                                     \
    X(PostLateUpdate, ProfilerSynchronizeStats, Empty)                                                                 \
    X(PostLateUpdate, MemoryFrameMaintenance, Core)                                                                    \
    X(PostLateUpdate, ExecuteGameCenterCallbacks, Module)                                                              \
    X(PostLateUpdate, ProfilerEndFrame, Core)

// The order here is the order in which the phases run and gives each its value, from
// Initialization = 0 to PostLateUpdate = 6. Moving a phase means moving its rows in the system
// list too. BuildDefaultPlayerLoop takes rows only while their phase equals the one being built
// and never goes back, so a row whose phase has already been passed would stop the fill for good,
// leaving it and all rows after it without a node.
#define ZORVA_PLAYER_LOOP_PHASES(X)                                                                                    \
    X(Initialization)                                                                                                  \
    X(EarlyUpdate)                                                                                                     \
    X(FixedUpdate)                                                                                                     \
    X(PreUpdate)                                                                                                       \
    X(Update)                                                                                                          \
    X(PreLateUpdate)                                                                                                   \
    X(PostLateUpdate)

// The values run from 0 without gaps, so they serve as loop bounds, as indices into the phase
// names and as a measure of order: GetDefaultPlayerLoopPhaseNodeIndex compares them with < to find
// the systems of earlier phases.
enum PlayerLoopPhase : int32_t
{
// The row FixedUpdate becomes kPlayerLoopPhaseFixedUpdate. The info table in PlayerLoop.cpp pastes
// the same prefix onto its phase column, so a system row that names a phase absent from the phase
// list does not compile.
#define ZORVA_PHASE_ENUM(phase) kPlayerLoopPhase##phase,
    // Each row brings its own comma, so the count can follow directly as the last enumerator. With
    // seven rows numbered 0 to 6 it becomes 7; it is a bound and not a phase, and must not be used
    // to index the phase names.
    ZORVA_PLAYER_LOOP_PHASES(ZORVA_PHASE_ENUM)
#undef ZORVA_PHASE_ENUM
        kPlayerLoopPhaseCount
};

// One slot index per system: kPlayerLoop_EarlyUpdate_UpdatePreloading and so on.
enum PlayerLoopSystem : int32_t
{
// Phase and system both go into the identifier because four names stand in two phases: ClearLines,
// UpdateCanvasRectTransform, ScriptRunDelayedDynamicFrameRate and UpdateVideo. With the system
// name alone the enum would declare them twice and fail to compile. ClearLines gives
// kPlayerLoop_EarlyUpdate_ClearLines = 13 and kPlayerLoop_FixedUpdate_ClearLines = 37, and filling
// one of these slots leaves the other untouched.
#define ZORVA_SYSTEM_ENUM(phase, system, owner) kPlayerLoop_##phase##_##system,
    // Values follow the row order, so inserting a row shifts every later index and node. The
    // phases hold 5, 32, 12, 9, 4, 9 and 40 rows, which puts the first FixedUpdate system at 37
    // and the count at 111. The count also sizes the arrays in PlayerLoopCallbacks, so after a
    // change to the list everything that includes this header has to be rebuilt together, and
    // slots are best named by enumerator, not by number.
    ZORVA_PLAYER_LOOP_SYSTEMS(ZORVA_SYSTEM_ENUM)
#undef ZORVA_SYSTEM_ENUM
        kPlayerLoopSystemCount
};

// Tells a reader of the table who is expected to fill a slot. ExecutePlayerLoop does not consult
// it: it calls whatever function stands in the slot and passes over a null one, whichever owner
// the row names.
enum PlayerLoopSystemOwner : int32_t
{
    // A new row of this kind also needs its function bound in InitPlayerLoopCallbacks; the mark
    // alone binds nothing, and the system would silently do nothing.
    kPlayerLoopOwnerCore,
    // Such a row still takes up an index, a slot and a node: 13 of the 111 rows are marked this
    // way. Removing one would renumber the rows after it and fail the count asserted in
    // PlayerLoop.cpp.
    kPlayerLoopOwnerEmpty,
    // The slot may be filled after the loop was built, since the node keeps the slot's address and
    // the walk reads the function at each call. A module that registers late is called the next
    // time the walk reaches its node, without a rebuild.
    kPlayerLoopOwnerModule,
};

// One row of the info table, made from one line of the system list. The table fills it by
// position, so the field order must match that initialiser: exchanging the two names here would
// still compile and silently swap the strings. Both are string literals, which live for the whole
// run and must not be freed.
struct PlayerLoopSystemInfo
{
    // Never decreases from one row to the next. The count in GetDefaultPlayerLoopPhaseNodeIndex
    // stops at the first row that is not of an earlier phase, so an earlier phase's row placed
    // further down would be missed and the node index would come out too low.
    PlayerLoopPhase phase;
    // Unique over the table because the phase is part of it, so this is the name to use for
    // finding one system or telling nodes apart.
    const char* name;     // "EarlyUpdate/UpdatePreloading"
    // Not unique: "UpdateVideo" belongs to index 57 in PreUpdate and to index 89 in
    // PostLateUpdate, so a search by this field alone, from the front, stops at the earlier one.
    const char* baseName; // "UpdatePreloading"
    // Pasted from the third column of the list, so a misspelt owner gives an undeclared name and
    // stops the build.
    PlayerLoopSystemOwner owner;
};

// Indexes the table without a check, so system must lie between 0 and 110; kPlayerLoopSystemCount
// is already past the end. The row is constant and static, so the reference may be kept. Index 20
// gives "EarlyUpdate/UpdatePreloading".
const PlayerLoopSystemInfo& GetPlayerLoopSystemInfo(int system);
// Also unchecked, for 0 to 6; 2 gives "FixedUpdate". The full system names start with the same
// text, so this name and a slash form the prefix shared by the systems of the phase.
const char* GetPlayerLoopPhaseName(int phase);
