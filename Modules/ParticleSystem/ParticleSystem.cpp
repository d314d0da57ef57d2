/*
 * Owns one particle system from creation to destruction: it decides when the system starts, stops,
 * rewinds, is culled and resumes, while the stepping of particles goes through the update calls
 * and jobs it waits for here. Settings sit in the read-only state and the modules, running values
 * in the state, and particles in a reference-counted buffer that render jobs may still read.
 * Main-thread code that changes particles or sampling tables first completes the scheduled job,
 * through SyncJobs or WaitForJobsWritingThis. MarkStopped, Clear and Play form the restart
 * sequence in that order, because Clear ends playback only for a system already marked stopped,
 * and Play rewinds only while a restart is pending.
 */
#include "Modules/ParticleSystem/ParticleSystem.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleTempArray.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ParticleSystem, 198, kTypeNoFlags, &ParticleSystem::InitializeClass, nullptr,
                                      &ParticleSystem::CleanupClass)

namespace
{
// Passed with the line number to the log calls below, so messages point at this source.
const char* const kParticleSystemSourceFile = "./Modules/ParticleSystem/ParticleSystem.cpp";
// The most particles a system reserves room for ahead of emitting them.
const int64_t kMaxReservedParticles = 50000;
// The most fixed steps the emission of a pre-warm is walked over.
const float kMaxPrewarmEmissionSteps = 100000.0f;

// Both handles are -1 until InitializeClass registers them and again after CleanupClass. Code that
// uses them tests for a negative value first.
TransformChangeSystemHandle s_TRSInterest = -1;
TransformHierarchyChangeSystemHandle s_HierarchyInterest = -1;

// Without a time manager the default step stands in, so the pre-warm still has a step length to
// work with.
float FixedTimeStep()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultStep;
}

// Zero without a time manager, which SyncJobs treats like a paused frame: the job is completed but
// its result is not applied.
float FrameDeltaTime(bool unscaled)
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return 0.0f;
    return unscaled ? time->GetUnscaledDeltaTime() : time->GetDeltaTime();
}

// ceil of a non-negative count that may be huge or not a number, kept inside the integer type.
int64_t CeilCount(float value)
{
    // Written as a negated comparison so that a NaN, which fails every ordered comparison, also
    // ends up as zero.
    if (!(value > 0.0f))
        return 0;
    // A count of 2.1 becomes 3. Infinity and huge values become 1e15, since converting them
    // straight to an integer would be undefined, and a few such counts can still be added without
    // overflow.
    return value < 1e15f ? static_cast<int64_t>(std::ceil(value)) : int64_t(1e15);
}

// The complete update once more after a loaded scene has been integrated.
void UpdateAllParticleSystemsAfterSceneLoad(ZorvaScene*, int)
{
    ParticleSystem::UpdateAllNow();
}

// Walks down from a parent system and stops at the first child without a particle system, so
// systems further below such a plain child keep their own setting. The transform passed in is not
// changed itself.
void HandPlayOnAwakeDown(Transform& transform, bool value)
{
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        GameObject* gameObject = child->GetGameObjectPtr();
        ParticleSystem* system = gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
        if (system == nullptr)
            continue;
        system->GetReadOnlyState().playOnAwake = value;
        HandPlayOnAwakeDown(*child, value);
    }
}
} // namespace

double GetParticleSystemTimeNow()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Allocates the four parts a system is made of, each under the object's own memory label, which
// the destructor uses again to free them. The buffer is created with 16-byte alignment. A manager
// index of -1 means the system is not listed with the manager.
ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_ScriptJobData(nullptr), m_ScriptJob(nullptr), m_Scheduled(false), m_JobData(nullptr),
      m_ManagerIndex(-1), m_Unlisted(false), m_LastCollisionQuality(0), m_QueryInterval(0), m_QueryCountdown(0),
      m_RaycastAllotment(0)
{
    m_State = ZORVA_NEW(ParticleSystemState, label)(label);
    m_ReadOnlyState = ZORVA_NEW(ParticleSystemReadOnlyState, label)(label);
    m_Modules = ZORVA_NEW(ParticleSystemModuleSet, label)(label);
    m_Buffer = ZORVA_NEW_ALIGNED(ParticleBuffer, label, 16)(label);
    m_Modules->shape.SetOwner(this);
}

// The order matters: jobs that write the particles must have ended before anything is released,
// and the manager must have dropped the system from both its lists before the state those lists
// lead to is freed.
ParticleSystem::~ParticleSystem()
{
    WaitForJobsWritingThis();
    MainThreadCleanup();
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
    {
        manager->RemoveSystem(*this);
        manager->ForgetUnlisted(*this);
    }
    const MemLabelId label = GetMemoryLabel();
    if (m_JobData != nullptr)
        ZORVA_DELETE(m_JobData, label);
    ZORVA_DELETE(m_State, label);
    ZORVA_DELETE(m_ReadOnlyState, label);
    // Render jobs that still read the particles destroy them when they end.
    ReleaseParticleData(m_Buffer, m_Modules, label);
}

// The modules have no count of their own and live exactly as long as the buffer. Whoever drops the
// last reference, this class or a render job, frees both together, so neither may be deleted
// separately.
void ParticleSystem::ReleaseParticleData(ParticleBuffer* buffer, ParticleSystemModuleSet* modules, MemLabelId label)
{
    if (!buffer->DropReference())
        return;
    ZORVA_DELETE(buffer, label);
    ZORVA_DELETE(modules, label);
}

// Runs once for the class. The managers are created before the player loop slots are filled, as
// the loop callbacks work through them, and each change dispatcher is used only if it exists,
// leaving its handle at -1 otherwise.
void ParticleSystem::InitializeClass()
{
    RegisterAllowNameConversion("ParticleSystem", "speed", "simulationSpeed");
    RegisterParticleSystemAnimationBinding();
    CreateParticleSystemManager();
    CreateParticleSystemForceFieldManager();
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        s_TRSInterest = dispatch->RegisterSystem(
            "gParticleSystemTRSInterest", TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation) |
                                              TransformChangeDispatch::KindBit(TransformChangeDispatch::kRotation) |
                                              TransformChangeDispatch::KindBit(TransformChangeDispatch::kScale));
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        s_HierarchyInterest = dispatch->RegisterSystem("gParticleSystemHierarchyInterest",
                                                       TransformHierarchyChangeDispatch::kInterestedInChildHierarchy,
                                                       &OnHierarchyChanged);
    RegisterMessageCallback<&ParticleSystem::OnDidModifyMesh>(kDidModifyMesh);
    RegisterMessageCallback<&ParticleSystem::OnDidDeleteMesh>(kDidDeleteMesh);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.systems[kPlayerLoop_PreLateUpdate_ParticleSystemBeginUpdateAll] = &BeginUpdateAll;
    loop.systems[kPlayerLoop_PostLateUpdate_ParticleSystemEndUpdateAll] = &EndUpdateAll;
    // The callback array outlives this call, so the registration is tested first to keep a second
    // initialization from running the update twice per loaded scene.
    CallbackArray<ZorvaScene*, int>& sceneLoaded = GetModuleCallbackRecord().sceneLoadedAfterAwake;
    if (!sceneLoaded.IsRegistered(&UpdateAllParticleSystemsAfterSceneLoad))
        sceneLoaded.Register(&UpdateAllParticleSystemsAfterSceneLoad);
}

// Takes the callbacks and interests away before the managers are destroyed, so that no loop step
// or transform notification can reach a manager that is gone.
void ParticleSystem::CleanupClass()
{
    UnregisterParticleSystemAnimationBinding();
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Unregister(&UpdateAllParticleSystemsAfterSceneLoad);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.systems[kPlayerLoop_PreLateUpdate_ParticleSystemBeginUpdateAll] = nullptr;
    loop.systems[kPlayerLoop_PostLateUpdate_ParticleSystemEndUpdateAll] = nullptr;
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        if (s_HierarchyInterest >= 0)
            dispatch->UnregisterSystem(s_HierarchyInterest);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        if (s_TRSInterest >= 0)
            dispatch->UnregisterSystem(s_TRSInterest);
    // With the handles back at -1, the interest mask is zero and SetTransformInterests returns
    // without touching a dispatcher.
    s_TRSInterest = -1;
    s_HierarchyInterest = -1;
    DestroyParticleSystemManager();
    DestroyParticleSystemForceFieldManager();
}

// The handle is the bit position: handle 3 gives the mask 8. An unregistered handle must give 0
// instead, because shifting by a negative amount is undefined.
uint64_t ParticleSystem::GetTRSInterestMask()
{
    return s_TRSInterest >= 0 ? uint64_t(1) << s_TRSInterest : 0;
}

// When children are added or moved below a system, they take over its play-on-awake setting, the
// same way SetPlayOnAwake spreads it. Entries whose transform, game object or particle system is
// missing are passed over.
void ParticleSystem::OnHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (ParticleSystem* system = gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr)
            HandPlayOnAwakeDown(*transform, system->GetReadOnlyState().playOnAwake);
    }
}

// Gives up what is tied to other objects, namely the shape's mesh link and the light instances,
// while the modules themselves still exist. The destructor calls it before the modules may be
// freed.
void ParticleSystem::MainThreadCleanup()
{
    // The script particle job is the only module-independent resource; nothing here installs one.
    m_ScriptJobData = nullptr;
    m_ScriptJob = nullptr;
    m_Modules->shape.ReleaseAfterEmission();
    m_Modules->shape.UnlinkMeshUser();
    m_Modules->lights.ReleaseAll();
}

// The mesh a shape emits from changed or went away; no emission job of this system reads the tables meanwhile.
void ParticleSystem::OnDidModifyMesh()
{
    // The job has to be finished before the tables are rebuilt, as it samples them from another
    // thread. The render fences are left alone because only shape data changes, not particles.
    SyncJobs(false);
    m_Modules->shape.BuildSamplingTables();
}

// The argument is not needed, since the shape knows which mesh it uses. The data held for emission
// and the user link are released while the shape still has its mesh, and only then is the mesh
// forgotten.
void ParticleSystem::OnDidDeleteMesh(Mesh*)
{
    SyncJobs(false);
    m_Modules->shape.ReleaseAfterEmission();
    m_Modules->shape.UnlinkMeshUser();
    m_Modules->shape.ForgetMesh();
}

// Brings a newly added or reset component to its defaults. The seed is drawn after the settings
// are reset, because that reset would overwrite it.
void ParticleSystem::Reset()
{
    Super::Reset();
    EnsureRenderer();
    m_ReadOnlyState->Reset();
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        m_ReadOnlyState->randomSeed = manager->NextRandomSeed();
    m_Modules->initial.Reset();
    m_Modules->shape.Reset();
    m_Modules->emission.Reset();
    m_Modules->sub.Reset();
}

// Makes sure the game object carries a renderer. One that is already there is kept, and a failure
// to add one is logged while the system goes on without it; other code here therefore tests the
// renderer for null.
void ParticleSystem::EnsureRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    core::string error(kMemTempAlloc);
    if (AddComponent(*gameObject, TypeOf<ParticleSystemRenderer>(), nullptr, &error) == nullptr)
        DebugStringToFilePrintf(kParticleSystemSourceFile, __LINE__, kLogModeLog, "%s", error.c_str());
}

// The main settings are checked first because the emission check is given the system's duration
// and should see the corrected value.
void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    m_ReadOnlyState->CheckConsistency();
    m_Modules->emission.CheckConsistency(m_ReadOnlyState->lengthInSec);
    m_Modules->uv.CheckConsistency();
    m_Modules->customData.CheckConsistency();
    m_Modules->shape.CheckConsistency();
}

// Prepares a loaded system and starts it if it should play on awake. Mesh-related shape data is
// prepared in every mode, whereas seeding and playing are skipped for an inactive object and for
// the modes listed below.
void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Modules->shape.AwakeFromLoad();
    // Mode 16 is a load that must not start anything.
    GameObject* gameObject = GetGameObjectPtr();
    if (mode == kDefaultAwakeFromLoad || static_cast<int32_t>(mode) == 16 || gameObject == nullptr ||
        !gameObject->IsActive())
        return;
    // Seeding comes before Play, so that the random streams are valid even for a system that is
    // not started here and is stepped later from particles it already holds.
    m_Modules->initial.ResetSeed(*m_ReadOnlyState);
    m_Modules->lights.ResetSeed(*m_ReadOnlyState);
    m_Modules->force.SeedRandom(*m_ReadOnlyState);
    m_Modules->collision.SeedRandom(*m_ReadOnlyState);
    m_Modules->noise.ResetScrollOffset();
    ParticleSystemState& state = *m_State;
    state.maxScriptParticleSize = 0.0f;
    state.noProcedural = false;
    state.script3DRotation = false;
    state.script3DSize = false;
    if (IsWorldPlaying() && m_ReadOnlyState->playOnAwake)
        Play(true);
    // A system that was loaded with particles but is not playing still needs updates to age them,
    // so it is listed as well. An empty, idle system is left out.
    if (m_Buffer->GetCount() > 0 || IsPlaying())
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->AddSystem(*this);
}

// Completes all work on the particles before emptying the buffer: SyncJobs applies the pending
// result and flushes the render fences, and the second wait covers a parent that may still emit
// into this system.
void ParticleSystem::Deactivate(int operation)
{
    Super::Deactivate(operation);
    SyncJobs(true);
    WaitForJobsWritingThis();
    // Must come before Clear, which sets the play state to 0 only if emission is marked as
    // stopped.
    MarkStopped();
    Clear();
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->RemoveSystem(*this);
    SetTransformInterests(false);
}

// Ends emission without touching living particles or the play state, so the particles can run out.
// The pending restart makes the next Play begin at time zero.
void ParticleSystem::MarkStopped()
{
    m_State->restartPending = true;
    m_State->stoppedEmitting = true;
    m_State->stopTime = GetParticleSystemTimeNow();
}

// Spends time on the start delay first and returns what is left for simulating. With a delay of 2
// and a step of 0.5 it returns 0 and leaves 1.5; with a delay of 0.2 it returns 0.3 and leaves 0.
float ParticleSystem::ConsumeStartDelay(ParticleSystemState& state, float t)
{
    if (state.startDelayRemaining <= 0.0f)
        return t;
    const float left = t - state.startDelayRemaining;
    state.startDelayRemaining = std::max(state.startDelayRemaining - t, 0.0f);
    return std::max(left, 0.0f);
}

// The random number is derived from the system's seed alone, so the same seed gives the same delay
// whenever it is drawn.
float ParticleSystem::DrawStartDelay() const
{
    const uint32_t seeds[4] = {uint32_t(m_ReadOnlyState->randomSeed), 0, 0, 0};
    float r[4];
    PropertyRandom(seeds, 0u, 1, r);
    return m_ReadOnlyState->startDelay.Evaluate(0.0f, r[0]);
}

// Shared by Play and the emission walk in CalculatePrewarm, so that the walk begins from the same
// kind of empty, seeded state as a real start.
void ParticleSystem::SeedEmission(ParticleSystemEmissionState& emission) const
{
    emission.interval = 0.0f;
    emission.accumulator = 0.0f;
    emission.random.InitState(m_ReadOnlyState->randomSeed);
}

// Starts, restarts or resumes the system. It rewinds only if a restart is pending; otherwise the
// system time and the particles carry on where they were. An inactive object is not started.
void ParticleSystem::Play(bool allowPrewarm)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ReserveBuffer();
    ParticleSystemState& state = *m_State;
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    // A sub-emitter receives its particles from a parent, so none of the rewinding, delay or
    // pre-warm below applies. It is only marked as playing and listed for updates, and a second
    // call while it plays does nothing.
    if (state.isSubEmitter)
    {
        if (state.playState == 1)
            return;
        state.playState = 1;
        state.restartPending = true;
        state.needsRendererBounds = true;
        if (manager != nullptr)
            manager->AddSystem(*this);
        return;
    }
    if (state.restartPending)
    {
        state.playState = 1;
        state.systemTime = 0.0f;
        state.cycleCount = 0;
        state.noProcedural = false;
        state.script3DRotation = false;
        state.script3DSize = false;
        // Computed after the script flags are cleared and before the pre-warm, because Simulate
        // reads it to choose the closed-form update.
        state.procedural = ComputeProceduralMode();
        state.accumulatedTime = 0.0f;
        SeedEmission(state.emission);
        RestartRandomState();
        if (m_ReadOnlyState->prewarm)
        {
            // A pre-warmed system appears as if it had been running already, so a start delay
            // would contradict it and is dropped.
            state.startDelayRemaining = 0.0f;
            // Simulate calls Play again with allowPrewarm set to false, which is what stops the
            // two from calling each other without end. It returns with play state 2, no pending
            // restart and the system unlisted; the lines below undo the first and the last.
            if (allowPrewarm && m_ReadOnlyState->looping)
                Simulate(kSimulateFixedStep | kSimulateRestart, 0.0f);
        }
        else
            state.startDelayRemaining = DrawStartDelay();
    }
    if (!gameObject->IsActive())
        return;
    // Also needed after a pre-warm, which leaves the system paused in state 2.
    state.playState = 1;
    state.stoppedEmitting = false;
    state.needsTransformRefresh = true;
    // The transform is read now and not at the next update, since the bounds predicted just below
    // depend on the matrices it fills in.
    Transform* extra = nullptr;
    const int kind = GetExtraTransform(&extra, true);
    if (Transform* own = gameObject->GetTransformPtr())
        RefreshTransform(kind, *own, extra);
    SetTransformInterests(true);
    // A fresh start in closed form predicts the box once for the whole life of the system.
    if (state.restartPending && state.procedural && !state.noProcedural && m_ScriptJob == nullptr)
        UpdateBounds();
    if (!state.culled)
    {
        if (manager != nullptr)
            manager->AddSystem(*this);
    }
    else
    {
        // A culled system stays unlisted. The renderer is told that it is active, and Cull stamps
        // a new cull time from which later checks measure.
        if (ParticleSystemRenderer* renderer = gameObject->QueryComponent<ParticleSystemRenderer>())
            renderer->SetSystemActive(true, this);
        Cull();
    }
}

// Living particles are left to run out unless clearing is asked for. If there are neither
// particles nor pending emissions, nothing would run out, so the system is cleared at once and its
// play state falls to 0.
void ParticleSystem::Stop(int32_t behavior)
{
    MarkStopped();
    if (behavior == kStopEmittingAndClear || (m_Buffer->GetCount() == 0 && m_State->pendingEmissions.empty()))
        Clear();
}

// Removes the particles of a system that may go on playing: the play state is kept unless emission
// has been stopped. The bounds are recomputed last, once the buffer is empty and the closed-form
// choice is up to date.
void ParticleSystem::Clear()
{
    ClearParticles();
    if (m_State->stoppedEmitting)
        m_State->playState = 0;
    m_Modules->lights.RecycleLights();
    m_State->procedural = ComputeProceduralMode();
    UpdateBounds();
}

// Empties everything that refers to particles by index along with the particles, since old trigger
// entries and ring positions would point at particles that no longer exist. The cull and stop
// times go back to zero too.
void ParticleSystem::ClearParticles()
{
    m_Buffer->SetCount(0);
    for (dynamic_array<uint32_t>& list : m_Buffer->triggerLists)
        list.clear();
    m_Buffer->triggerInside.ClearAll();
    ParticleSystemState& state = *m_State;
    state.pendingEmissions.clear();
    state.cullTime = 0.0;
    state.stopTime = 0.0;
    state.ringBufferIndex = 0;
}

// A culled system is not updated, so its play state and particle count may be out of date; the
// clock is asked first. A paused system in state 2 counts as alive even without particles.
bool ParticleSystem::IsAlive() const
{
    if (m_State->culled && !CouldBeAliveAfterCull(GetParticleSystemTimeNow()))
        return false;
    return m_State->playState != 0 || m_Buffer->GetCount() > 0;
}

// Unlike IsAlive, this is false for state 2 and for a stopped system that has been cleared,
// whatever the particle count.
bool ParticleSystem::IsPlaying() const
{
    if (m_State->culled && !CouldBeAliveAfterCull(GetParticleSystemTimeNow()))
        return false;
    return m_State->playState == 1;
}

// Moves the system by t seconds at once and leaves it paused and unlisted, so a caller that wants
// it to run on must call Play. Without the restart flag it continues from the present state; with
// it, the system is emptied and rewound first.
void ParticleSystem::Simulate(uint32_t flags, float t)
{
    ParticleSystemState& state = *m_State;
    const uint32_t fixed = (flags & kSimulateFixedStep) != 0 ? kUpdateFixedStep : 0u;
    if ((flags & kSimulateRestart) == 0)
    {
        state.playState = 1;
        UpdateNow(fixed, m_RaycastAllotment, t);
    }
    else
    {
        // Stopping, clearing and playing in this order puts the play state to 0, the system time
        // to zero and the buffer to empty. Pre-warming is refused here because this method does
        // the advancing itself.
        RestartRandomState();
        MarkStopped();
        Clear();
        Play(false);
        // A system that does not loop, or a request for zero time, is covered by one update whose
        // length CalculatePrewarm shortens. A looping one with time to cover is first brought to
        // its starting state and then advanced by the full t in a second update.
        const bool single = !m_ReadOnlyState->looping || t == 0.0f;
        float p = 0.0f;
        if (single)
        {
            p = t;
            // The delay counts only from the very beginning of the system, so it is taken off only
            // while the system time is still zero.
            if (state.systemTime == 0.0f)
                p = ConsumeStartDelay(state, p);
        }
        const std::pair<bool, float> prewarm = CalculatePrewarm(p);
        // Either nothing can be alive at that time or the numbers are too large to step through,
        // so the result is an empty, stopped system.
        if (!prewarm.first)
        {
            MarkStopped();
            Clear();
            RefreshSubEmitterBounds();
            return;
        }
        uint32_t updateFlags = fixed;
        // The closed form is asked for only in this update, right after the rewind. A script job
        // or script-changed particles rule it out, as both need real steps.
        if (state.procedural && !state.noProcedural && m_ScriptJob == nullptr)
            updateFlags |= kUpdateProcedural;
        UpdateNow(updateFlags, m_RaycastAllotment, prewarm.second);
        if (!single)
            UpdateNow(fixed, m_RaycastAllotment, t);
    }
    state.playState = 2;
    state.restartPending = false;
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->RemoveSystem(*this);
    RefreshSubEmitterBounds();
}

// Finds the shortest stretch that has to be simulated to show the system at time t, since
// particles born before it would be dead by then. It sets the system time to the start of that
// stretch, prepares the emission fraction carried into it, and returns whether to simulate and for
// how long.
std::pair<bool, float> ParticleSystem::CalculatePrewarm(float t)
{
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    ParticleSystemState& state = *m_State;
    const float h = FixedTimeStep();
    const float L = m_Modules->initial.startLifetime.ValueRange().second;
    const float D = settings.lengthInSec;
    // With a duration of 5 and a longest lifetime of 2, the last particle of a system that does
    // not loop is gone after 7 seconds, so a request for 8 has nothing to show.
    if (!settings.looping && L + D < t)
        return {false, 0.0f};
    // A particle of a sub-emitter may outlive its parent, so the stretch covers the longest chain
    // of lifetimes and not just this system's own.
    const float S = std::max(L, SubEmitterChainLifetime(L));
    const float remainder = h > 0.0f ? std::fmod(t, h) : 0.0f;
    float start = t - S - remainder;
    float out = remainder + S;
    // Without pre-warm there is no time before zero: for t of 1 and a stretch of 2, the start is
    // raised from -1 to 0 and the length cut to 1.
    if (!settings.prewarm)
    {
        out = std::min(out, t);
        start = std::max(start, 0.0f);
    }
    // Setting the speed to 0 is allowed, so the divisor is kept at 0.001 or more.
    out = out / std::max(settings.simulationSpeed, 0.001f);
    const float sign = start < 0.0f ? -1.0f : 1.0f;
    const float a = std::fabs(start);
    // A start before zero is moved forward by whole cycles, which keeps its phase. For t of 0, a
    // duration of 5 and a stretch of 2, the start goes from -2 to 3 and the end is 5, so the
    // update finishes exactly at the end of a cycle.
    if (start < 0.0f)
        start += D * std::ceil(-start / D);
    const float end = start + a;
    state.systemTime = std::fmod(start, D);
    // Near a million, neighbouring floats lie 0.0625 apart, so adding a step of 0.02 changes
    // nothing and the loop below would never advance. A step of zero is caught here as well,
    // before it is used as a divisor.
    if (!(start + h != start) || !(end + h != end))
    {
        DebugStringToFile("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely "
                          "a too large value.",
                          kParticleSystemSourceFile, __LINE__, kLogModeError, GetInstanceID());
        return {false, 0.0f};
    }
    float f = 0.0f;
    // Rehearses the emission on a separate state to learn which fraction of a particle is carried
    // over. The particles it would emit are not created, and the emitter is taken as standing
    // still.
    if (m_Modules->emission.enabled)
    {
        ParticleSystemEmissionState emission;
        SeedEmission(emission);
        const ParticleSystemEmissionData& data = m_Modules->emission.data;
        const Vector3f still(0.0f, 0.0f, 0.0f);
        // Of a pre-warm of millions of steps only the last ones are walked; their fraction left over stands for
        // the whole.
        float from = start;
        if ((end - start) / h > kMaxPrewarmEmissionSteps)
            from = end - h * kMaxPrewarmEmissionSteps;
        // The small margin keeps rounding errors in the summed steps from adding one step too many
        // at the end.
        for (; from + h + 0.0001f < end; from += h)
        {
            const float to = from + h;
            // Times are wrapped into the cycle, since bursts and curves are defined over one
            // duration, and the distance part is run before the time part on the same state.
            EmissionModule::CalculateDistanceEmission(emission, data, still, std::fmod(to, D), h, D);
            uint64_t rate = 0;
            EmissionModule::CalculateTimeEmission(emission, rate, data, std::fmod(from, D), std::fmod(to, D), D);
        }
        f = emission.accumulator;
    }
    // For a start before zero the complement is used, so a fraction of 0.25 gives 0.7501, and
    // 0.2501 otherwise. Only the accumulator is replaced; the interval and random state set by
    // Play remain.
    state.emission.accumulator = (sign > 0.0f ? f : 1.0f - f) + 0.0001f;
    return {true, out};
}

// The systems one walk over sub-emitters has met: for the chain lifetimes, the sum below each system (NaN while
// the system is on the path).
struct ParticleSystem::SubEmitterWalk
{
    core::hash_map<const ParticleSystem*, float> met{kMemTempAlloc};
};

float ParticleSystem::SubEmitterChainLifetime(float x) const
{
    // The chain below a system does not depend on where the walk entered it: x + (the longest sum of start
    // lifetimes below), or 0 without sub-emitters. Each system's sum is found once.
    SubEmitterWalk walk;
    // For x of 2 and a sub-emitter with lifetime 3 that has its own sub-emitter with lifetime 1,
    // the sum below is 4 and the result 6. Minus infinity stands for having no sub-emitters.
    const float below = SubEmitterChainLifetime(walk);
    return below == -std::numeric_limits<float>::infinity() ? 0.0f : std::max(0.0f, x + below);
}

// Goes depth first and stores each finished sum in the walk, so a system reached along several
// paths is computed once. Entries have three readings: absent means not visited, NaN means still
// on the path, and a number is final.
float ParticleSystem::SubEmitterChainLifetime(SubEmitterWalk& walk) const
{
    core::hash_map<const ParticleSystem*, float>& chains = walk.met;
    SubEmitterSystems subs(*this);
    // A system on the path is skipped, so cycles end.
    chains.insert(this, std::numeric_limits<float>::quiet_NaN());
    float longest = -std::numeric_limits<float>::infinity();
    for (ParticleSystem* sub : subs)
    {
        float below;
        const auto found = chains.find(sub);
        // NaN is the one value that differs from itself, so the second test below recognises a
        // system that is still on the path.
        if (found == chains.end())
            below = sub->SubEmitterChainLifetime(walk);
        else if (found->second != found->second)
            continue;
        else
            below = found->second;
        const float L = sub->m_Modules->initial.startLifetime.ValueRange().second;
        // A sub-emitter without any of its own reports minus infinity, which is raised to 0 so
        // that its own lifetime still counts.
        longest = std::max(longest, L + std::max(0.0f, below));
    }
    // Looked up again instead of using the earlier entry, because the recursion has inserted into
    // the same map in between.
    chains[this] = longest;
    return longest;
}

// Room is taken for the number of entries the module counts and then cut to what was really
// collected. A disabled module gives an empty list, so callers can loop over it without testing
// the module themselves.
SubEmitterSystems::SubEmitterSystems(const ParticleSystem& system)
    : ParticleTempArray<ParticleSystem*>(system.GetModules().sub.enabled ? system.GetModules().sub.CountSubEmitters()
                                                                         : 0)
{
    int counts[kSubEmitterTypeCount];
    shrink(size() > 0 ? size_t(system.GetModules().sub.CollectSubEmitters(data(), nullptr, nullptr, counts)) : 0);
}

// This system is put into the walk first, so it is never marked as a sub-emitter of itself, even
// if a cycle leads back to it.
void ParticleSystem::MarkSubEmitters()
{
    if (!m_Modules->sub.enabled)
        return;
    SubEmitterWalk walk;
    walk.met.insert(this, 0.0f);
    MarkSubEmitters(walk);
}

void ParticleSystem::MarkSubEmitters(SubEmitterWalk& walk)
{
    if (!m_Modules->sub.enabled)
        return;
    SubEmitterSystems subs(*this);
    for (ParticleSystem* sub : subs)
    {
        // Marked already, or on the path here: once each, and cycles end.
        if (!walk.met.insert(sub, 0.0f).second)
            continue;
        ParticleSystemState& state = *sub->m_State;
        // A marked system emits only on behalf of its parent, and it is kept out of the closed
        // form because its particles do not follow from its own emission settings.
        state.stoppedEmitting = true;
        state.noProcedural = true;
        state.isSubEmitter = true;
        // The walk goes deeper only below systems that are not listed with the manager.
        if (sub->m_ManagerIndex == -1)
            sub->MarkSubEmitters(walk);
    }
}

// A system may name itself as a sub-emitter, in which case its own bounds are left to the caller.
void ParticleSystem::RefreshSubEmitterBounds()
{
    SubEmitterSystems subs(*this);
    for (ParticleSystem* sub : subs)
        if (sub != this)
            sub->UpdateBounds();
}

// Restarts this system and its direct sub-emitters together, so a replay repeats what both of them
// do. Sub-emitters further down are not reached from here.
void ParticleSystem::RestartRandomState()
{
    RestartOwnRandomState();
    SubEmitterSystems subs(*this);
    for (ParticleSystem* sub : subs)
        sub->RestartOwnRandomState();
}

// Every module stream is derived from one seed, so the seed must be settled before the modules are
// restarted. With automatic seeding each restart looks different; with a fixed seed it repeats.
void ParticleSystem::RestartOwnRandomState()
{
    if (m_ReadOnlyState->autoRandomSeed)
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            m_ReadOnlyState->randomSeed = manager->NextRandomSeed();
    m_Modules->shape.Restart(*m_ReadOnlyState);
    m_Modules->initial.ResetSeed(*m_ReadOnlyState);
    m_Modules->lights.ResetSeed(*m_ReadOnlyState);
    m_Modules->force.SeedRandom(*m_ReadOnlyState);
    m_Modules->collision.SeedRandom(*m_ReadOnlyState);
    m_Modules->noise.ResetScrollOffset();
}

// Waits without applying the result. The scheduled flag stays set, so a later SyncJobs still
// releases the frame data and applies the update; with the fence cleared, it has nothing left to
// wait for.
void ParticleSystem::WaitForJobsWritingThis()
{
    if (m_Scheduled)
    {
        CompleteFence(m_JobFence);
        m_JobFence.Clear();
        m_Modules->shape.ReleaseAfterEmission();
    }
    // A parent's update may still emit into a sub-emitter that is not its own child in this frame's schedule.
    if (m_State->isSubEmitter)
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->CompleteAllScheduledJobs();
}

// Wakes a system that is to receive particles from a parent. Emission is marked as stopped, so it
// runs the particles it is given without starting emission of its own, and the transform is read
// again because it may have moved while idle.
void ParticleSystem::StartSubEmitter()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ParticleSystemState& state = *m_State;
    if (state.playState != 1)
    {
        state.playState = 1;
        state.stoppedEmitting = true;
        state.needsTransformRefresh = true;
        if (!state.isSubEmitter && state.restartPending)
            RestartRandomState();
        SetTransformInterests(true);
    }
    // Done even if the system was already playing, since it may have been taken off the manager's
    // list in the meantime.
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->AddSystem(*this);
}

// Ends the scheduled update on the main thread and applies its result. Call it before reading or
// changing particles; without a scheduled job, only the optional flush is done.
void ParticleSystem::SyncJobs(bool flush)
{
    if (m_Scheduled)
    {
        // Cleared before the result is applied, because that step sends messages to scripts, and a
        // handler that leads back here must not process the same update twice.
        m_Scheduled = false;
        CompleteFence(m_JobFence);
        m_JobFence.Clear();
        m_JobData->ReleaseFrameData();
        m_Modules->shape.ReleaseAfterEmission();
        // No time passed in a paused frame, so its messages and culling checks are not repeated.
        if (FrameDeltaTime(m_ReadOnlyState->useUnscaledTime) != 0.0f)
            ApplyUpdateResult();
    }
    // Needed by callers about to change particles that an already issued draw may still read.
    if (flush)
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->FlushRenderFences();
}

// Switches both notifications on or off together. Only the transform interest is tested for its
// present value, so the two must not be changed separately elsewhere or the hierarchy interest
// would be left behind.
void ParticleSystem::SetTransformInterests(bool on)
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (transform == nullptr || !transform->HasHierarchy() || dispatch == nullptr || s_TRSInterest < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (TransformChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, s_TRSInterest) == on)
        return;
    dispatch->SetSystemInterested(*access.hierarchy, access.index, s_TRSInterest, on);
    if (s_HierarchyInterest >= 0)
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_HierarchyInterest, on);
}

// Tells whether a second transform takes part in placing the system. Emitting from a renderer wins
// over a custom space, and the kind is returned even if the transform itself is missing, so
// callers must test the pointer.
int ParticleSystem::GetExtraTransform(Transform** out, bool fetch) const
{
    if (m_Modules->shape.EmitsFromRenderer())
    {
        if (fetch && out != nullptr)
            *out = m_Modules->shape.GetRendererTransform();
        return kExtraTransformShapeRenderer;
    }
    if (m_ReadOnlyState->moveWithTransform != 2)
        return kExtraTransformNone;
    if (fetch && out != nullptr)
        *out = m_ReadOnlyState->moveWithCustomTransform;
    return kExtraTransformCustomSpace;
}

// Derives the matrices and scales from the transforms: simulationMatrix takes particles to the
// world, and emitterMatrix places the emitter within the simulation space. The two are equal
// except in a custom space.
void ParticleSystem::RefreshTransform(int extraKind, Transform& own, Transform* extra)
{
    ParticleSystemState& state = *m_State;
    Transform& source = extraKind == kExtraTransformShapeRenderer && extra != nullptr ? *extra : own;
    Vector3f position;
    Quaternionf rotation;
    source.GetPositionAndRotation(position, rotation);
    // A shape that emits from a renderer follows that renderer's transform with its whole
    // hierarchy scale, whatever scaling mode is set.
    const int32_t scaling = extraKind == kExtraTransformShapeRenderer ? 0 : m_ReadOnlyState->scalingMode;
    // Mode 1 uses the object's own scale and ignores its parents, and mode 0 takes the full
    // matrix. Any other mode keeps scale out of the matrix and hands it to the shape, so the
    // emission area grows but the particles do not.
    if (scaling == 1)
    {
        const Vector3f scale = source.GetLocalScale();
        state.simulationMatrix.SetTRS(position, rotation, scale);
        state.emitterScale = scale;
        state.shapeScale = Vector3f(1.0f, 1.0f, 1.0f);
    }
    else if (scaling == 0)
    {
        source.GetLocalToWorldMatrix(state.simulationMatrix);
        state.emitterScale = source.GetLossyScale();
        state.shapeScale = Vector3f(1.0f, 1.0f, 1.0f);
    }
    else
    {
        state.simulationMatrix.SetTR(position, rotation);
        state.emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
        state.shapeScale = source.GetLossyScale();
    }
    state.emitterRotation = Normalize(rotation);
    state.emitterMatrix = state.simulationMatrix;
    if (extraKind == kExtraTransformCustomSpace)
    {
        // A custom space whose transform is missing is the world.
        Matrix4x4f custom;
        custom.SetIdentity();
        if (extra != nullptr)
            extra->GetLocalToWorldMatrix(custom);
        Matrix4x4f inverse;
        // A custom space scaled to zero has no inverse; the identity then keeps the emitter's
        // world pose instead of leaving the matrix unset.
        if (!custom.InvertAffine(inverse))
            inverse.SetIdentity();
        // With the custom space at x of 10 and the emitter at 12, the emitter is placed at 2
        // inside that space. This needs the emitter's own matrix, so simulationMatrix is replaced
        // only afterwards.
        MultiplyAffineMatrices(inverse, state.simulationMatrix, state.emitterMatrix);
        state.simulationMatrix = custom;
    }
    QuaternionToMatrix3x3(Normalize(source.GetLocalRotation()), state.localRotationMatrix);
    if (!state.simulationMatrix.InvertAffine(state.inverseSimulationMatrix))
        state.inverseSimulationMatrix.SetIdentity();
}

// Takes memory early so that emission seldom has to grow the buffer; it is a reservation and no
// limit. The particle maximum applies only outside ring buffer mode, and a negative value counts
// as none.
void ParticleSystem::ReserveBuffer()
{
    int64_t n = std::min(EstimateParticleCount(), kMaxReservedParticles);
    if (m_ReadOnlyState->ringBufferMode == 0)
        n = std::min<int64_t>(n, m_Modules->initial.maxNumParticles);
    n = std::max<int64_t>(n, 0);
    // Rounds up to a multiple of 32: 33 becomes 64, 0 stays 0, and the cap of 50000 becomes 50016.
    m_Buffer->Reserve(size_t((n + 31) & ~int64_t(31)));
}

// Adds the steady emission to the fullest burst window. With a lifetime of 2 and a rate of 10 the
// first part is 20; bursts of 30, 20 and 40 at 0, 1 and 5 seconds give windows of 50, 20 and 40,
// so the estimate is 70.
int64_t ParticleSystem::EstimateParticleCount() const
{
    const float L = m_Modules->initial.startLifetime.ValueRange().second;
    const ParticleSystemEmissionData& emission = m_Modules->emission.data;
    // The distance rate is added as it stands, which amounts to an emitter that moves one unit
    // each second.
    const float R = emission.rateOverTime.ValueRange().second + emission.rateOverDistance.ValueRange().second;
    const int64_t n = CeilCount(L * R);
    int64_t b = 0;
    const int bursts = std::clamp(emission.m_BurstCount, 0, int32_t(ParticleSystemEmissionData::kMaxBursts));
    for (int i = 0; i < bursts; ++i)
    {
        int64_t m = 0;
        // Counts the bursts whose particles can still coexist with those of burst i, which is
        // always included itself. Infinite or NaN counts are tamed by CeilCount.
        for (int j = i; j < bursts; ++j)
            if (j == i || emission.bursts[j].time <= emission.bursts[i].time + L)
                m += CeilCount(std::trunc(emission.bursts[j].countCurve.scalar));
        b = std::max(b, m);
    }
    return n + b;
}

// Tells whether particle motion can be computed directly from age instead of step by step.
// Anything that depends on the previous step, on the emitter's path or on other systems rules it
// out, so a module with such an effect has to be tested here.
bool ParticleSystem::ComputeProceduralMode() const
{
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    if (settings.moveWithTransform != 0 || settings.stopAction != 0)
        return false;
    if (m_Modules->emission.data.rateOverDistance.scalar != 0.0f)
        return false;
    if (m_Modules->sub.enabled || m_Modules->clampVelocity.enabled || m_Modules->noise.enabled ||
        m_Modules->rotationBySpeed.enabled)
        return false;
    const InitialModule& initial = m_Modules->initial;
    // Gravity must be constant to be integrated in closed form, and an endless lifetime gives no
    // finite age fraction to evaluate.
    if (initial.enabled &&
        (initial.gravityModifier.minMaxState != MinMaxCurveMode::Scalar || std::isinf(initial.startLifetime.scalar)))
        return false;
    // The closed forms integrate curves that fit the segmented polynomial form.
    auto safe = [](const MinMaxCurve& curve)
    {
        const uint16_t mode = curve.minMaxState;
        if (mode == MinMaxCurveMode::Scalar || mode == MinMaxCurveMode::ScalarPair)
            return true;
        const CurveSlot* maxSlot = curve.FindMaxSlot();
        const CurveSlot* minSlot = curve.FindMinSlot();
        if (maxSlot == nullptr || SegmentedPolynomialCurve::CheckSupported(maxSlot->curve) != 0)
            return false;
        // A curve pair is accepted only if both of its curves qualify, since a particle's value
        // lies between the two.
        return mode != MinMaxCurveMode::CurvePair ||
               (minSlot != nullptr && SegmentedPolynomialCurve::CheckSupported(minSlot->curve) == 0);
    };
    const RotationModule& rotation = m_Modules->rotation;
    if (rotation.enabled &&
        (!safe(rotation.curve) || (rotation.separateAxes && (!safe(rotation.x) || !safe(rotation.y)))))
        return false;
    const VelocityModule& velocity = m_Modules->velocity;
    if (velocity.enabled &&
        (!safe(velocity.x) || !safe(velocity.y) || !safe(velocity.z) || velocity.orbitalX.scalar != 0.0f ||
         velocity.orbitalY.scalar != 0.0f || velocity.orbitalZ.scalar != 0.0f || velocity.radial.scalar != 0.0f))
        return false;
    const ForceModule& force = m_Modules->force;
    if (force.enabled && (!safe(force.x) || !safe(force.y) || !safe(force.z) || force.randomizePerFrame))
        return false;
    return true;
}

// Resolves the automatic mode and returns an explicit one unchanged. Automatic pauses only a
// looping closed-form system; a script job or real stepping keeps it simulating.
int32_t ParticleSystem::GetEffectiveCullingMode() const
{
    if (m_ReadOnlyState->cullingMode != kCullingAutomatic)
        return m_ReadOnlyState->cullingMode;
    if (m_ScriptJob != nullptr)
        return kCullingAlwaysSimulate;
    if (m_ReadOnlyState->looping && m_State->procedural && !m_State->noProcedural)
        return kCullingPause;
    return kCullingAlwaysSimulate;
}

// Takes the system off the update list and notes the time, from which the checks and catching up
// later measure. Outside a playing world systems are not culled.
void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    m_State->culled = true;
    m_State->cullTime = GetParticleSystemTimeNow();
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->RemoveSystem(*this);
}

void ParticleSystem::CheckCulling()
{
    GameObject* gameObject = GetGameObjectPtr();
    ParticleSystemRenderer* renderer =
        gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
    if (renderer != nullptr && renderer->IsInScene() && !m_State->culled &&
        GetEffectiveCullingMode() != kCullingAlwaysSimulate)
        Cull();
}

// Judges by the clock whether a culled system could still show something. If it does not loop, has
// a duration of 5 and a lifetime of 2, and was culled at system time 3, it is over once more than
// 4 seconds have passed.
bool ParticleSystem::CouldBeAliveAfterCull(double now) const
{
    const ParticleSystemState& state = *m_State;
    const double lifetime = m_Modules->initial.startLifetime.scalar;
    if (!m_ReadOnlyState->looping &&
        now - state.cullTime + state.systemTime > double(m_ReadOnlyState->lengthInSec) + lifetime)
        return false;
    // After emission stops, the last particle can live for one lifetime more, looping or not.
    if (state.stoppedEmitting && now - state.stopTime > lifetime)
        return false;
    return true;
}

void ParticleSystem::ResumeAfterCull()
{
    ParticleSystemState& state = *m_State;
    if (!state.culled)
        return;
    // Cleared before IsPlaying is asked, which then reports the plain play state without the clock
    // test. That test follows separately, since a system that has expired must also be emptied.
    state.culled = false;
    if (!IsPlaying())
        return;
    // A camera rendered earlier this frame may still draw the particles about to change.
    SyncJobs(true);
    const double now = GetParticleSystemTimeNow();
    if (!CouldBeAliveAfterCull(now))
    {
        MarkStopped();
        Clear();
        return;
    }
    // The times and the stopped flag are copied because the calls below change the flag and must
    // not disturb the record of when emission ended.
    const double cullTime = state.cullTime;
    const double stopTime = state.stopTime;
    const bool stopped = state.stoppedEmitting;
    const float D = m_ReadOnlyState->lengthInSec;
    const bool looping = m_ReadOnlyState->looping;
    // A looping system looks the same after whole cycles, so at most one duration is simulated: 12
    // seconds away with a duration of 5 costs only 2.
    auto wrap = [&](double t) { return looping ? std::fmod(float(t), D) : float(t); };
    if (GetEffectiveCullingMode() == kCullingPauseAndCatchup)
    {
        const double elapsed = now - cullTime;
        if (cullTime < stopTime)
        {
            // Emission stopped while the system was culled: catch up to the stop, then the rest.
            state.stoppedEmitting = false;
            const float untilStop = wrap(stopTime - cullTime);
            Simulate(kSimulateFixedStep, untilStop);
            state.stoppedEmitting = true;
            Simulate(kSimulateFixedStep, wrap(elapsed - untilStop));
        }
        else if (elapsed > 0.0)
            Simulate(kSimulateFixedStep, wrap(elapsed));
    }
    // A pending restart would make Play rewind the system, so it is hidden during the call and put
    // back afterwards. Play is needed because Simulate leaves the system paused and unlisted; it
    // also marks emission as running, which is why the stopped flag is restored.
    const bool restartPending = state.restartPending;
    state.restartPending = false;
    Play(true);
    state.restartPending = restartPending;
    state.stoppedEmitting = stopped;
    state.stopTime = stopTime;
}

float ParticleSystem::GetStartDelay() const
{
    return m_ReadOnlyState->startDelay.scalar;
}

void ParticleSystem::SetStartDelay(float seconds)
{
    m_ReadOnlyState->startDelay.scalar = seconds;
    // The curve keeps data derived from its scalar, which would otherwise still hold the old
    // delay.
    m_ReadOnlyState->startDelay.UpdatePolyCurves();
}

float ParticleSystem::GetSimulationSpeed() const
{
    return m_ReadOnlyState->simulationSpeed;
}

void ParticleSystem::SetSimulationSpeed(float speed)
{
    // Zero is allowed and freezes the simulation, so code that divides by the speed has to guard
    // against it.
    m_ReadOnlyState->simulationSpeed = std::clamp(speed, 0.0f, 100.0f);
}

bool ParticleSystem::GetLooping() const
{
    return m_ReadOnlyState->looping;
}

void ParticleSystem::SetLooping(bool looping)
{
    m_ReadOnlyState->looping = looping;
}

int32_t ParticleSystem::GetMoveWithTransform() const
{
    return m_ReadOnlyState->moveWithTransform;
}

float ParticleSystem::GetLengthInSec() const
{
    return m_ReadOnlyState->lengthInSec;
}

int32_t ParticleSystem::GetMaxNumParticles() const
{
    return m_Modules->initial.maxNumParticles;
}

// The value is also handed to the chain of child systems, so that a parent and its effects start
// together.
void ParticleSystem::SetPlayOnAwake(bool value)
{
    m_ReadOnlyState->playOnAwake = value;
    GameObject* gameObject = GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
        HandPlayOnAwakeDown(*transform, value);
}

std::pair<int, int> ParticleSystem::GetTileCount() const
{
    return m_Modules->uv.GetTileCount();
}

// The main-thread end of an update, called by SyncJobs once the job is complete. Messages go
// first, and the game object is fetched only after them because a handler may have removed it.
void ParticleSystem::ApplyUpdateResult()
{
    SendScriptMessages();
    ParticleSystemState& state = *m_State;
    GameObject* gameObject = GetGameObjectPtr();
    ParticleSystemRenderer* renderer =
        gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
    if (renderer != nullptr)
    {
        // Visibility is examined only after an update, so a system that goes out of view is culled
        // at the end of that step.
        if (!state.culled && (!renderer->IsVisible() || !renderer->IsInScene()))
            CheckCulling();
        renderer->SetSystemActive(true, this);
    }
    // A system with nothing left to show need not hear about transform changes; Play and
    // StartSubEmitter turn the interest on again.
    if (state.playState == 0 || (state.culled && !CouldBeAliveAfterCull(GetParticleSystemTimeNow())))
        SetTransformInterests(false);
    // Stored only when it moved: the state's line stays shared with the thread that updates the system.
    const Vector3f position = state.simulationMatrix.GetPosition();
    if (std::memcmp(&position, &state.previousEmitterPosition, sizeof(position)) != 0)
        state.previousEmitterPosition = position;
}

namespace
{
// Lists already empty are not written: the buffer's lines stay shared with the thread that updates it.
void ClearTriggerLists(ParticleBuffer& buffer)
{
    for (dynamic_array<uint32_t>& list : buffer.triggerLists)
        if (!list.empty())
            list.clear();
}
} // namespace

// Reports collisions and triggers to scripts. Handlers can run arbitrary code, so the object's
// state is tested again after each point where they may have changed it.
void ParticleSystem::SendScriptMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->IsDestroying())
        return;
    const CollisionModule& collision = m_Modules->collision;
    const bool collisionMessages =
        collision.enabled && collision.collisionMessages && !m_Buffer->collisionEvents.empty();
    // Without a message to send the restrictions stay untouched: they are one word that every system's sync
    // would write while other systems' jobs run on.
    if (!collisionMessages && !m_Modules->trigger.enabled)
    {
        ClearTriggerLists(*m_Buffer);
        return;
    }
    // Immediate destruction is forbidden while messages are sent, because the object pointers held
    // here must outlive the handlers. The earlier restrictions are kept and restored at the end.
    const uint32_t restrictions = SetScriptCallRestrictions(GetScriptCallRestrictions() | kForbidImmediateDestroy);
    if (collisionMessages)
    {
        // Once per distinct collider: to its game object about this one, and to this one about it.
        dynamic_array<int32_t> sent(kMemTempAlloc);
        for (size_t k = 0; k < m_Buffer->collisionEvents.size(); ++k)
        {
            const int32_t id = m_Buffer->collisionEvents[k].colliderInstanceID;
            // One collider can appear in many events of the same step, for example once per
            // particle, but its pair of messages is sent once. The list is searched linearly.
            if (std::find(sent.begin(), sent.end(), id) != sent.end())
                continue;
            sent.push_back(id);
            // Resolved from the id each time, as the collider may have been destroyed since the
            // job recorded the event; it is then skipped.
            Component* collider = dynamic_cast<Component*>(Object::IDToPointer(id));
            GameObject* other = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
            if (other == nullptr)
                continue;
            MessageData toOther;
            toOther.SetData(static_cast<Object*>(gameObject), TypeOf<GameObject>());
            other->SendMessage(kParticleCollisionEvent, toOther);
            // A handler may have destroyed this system's game object.
            if (GetGameObjectPtr() == nullptr || gameObject->IsDestroying())
                break;
            MessageData toSelf;
            toSelf.SetData(static_cast<Object*>(other), TypeOf<GameObject>());
            gameObject->SendMessage(kParticleCollisionEvent, toSelf);
        }
    }
    // Tested again because a collision handler may have detached this component from its game
    // object.
    if (m_Modules->trigger.enabled && GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        gameObject->SendMessage(kParticleTriggerEvent, data);
        // Particles a handler ended die in the next step.
        float* age = m_Buffer->agePercent.data();
        for (size_t i = 0; i < m_Buffer->GetCount(); ++i)
            age[i] = std::min(age[i], ParticleBuffer::kDeadAge);
    }
    ClearTriggerLists(*m_Buffer);
    SetScriptCallRestrictions(restrictions);
}

// Brings the derived state in line with newly read settings. The closed form is switched off
// because particles already alive were born under the old settings; the next restart in Play
// allows it again.
void ParticleSystem::AfterRead(bool oldCullingLayout, int32_t moveWithTransformBefore, int32_t scalingModeBefore,
                               int32_t cullingModeBefore)
{
    ParticleSystemState& state = *m_State;
    state.procedural = ComputeProceduralMode();
    state.noProcedural = true;
    if (m_ReadOnlyState->moveWithTransform != moveWithTransformBefore ||
        m_ReadOnlyState->scalingMode != scalingModeBefore)
        state.needsRendererBounds = true;
    if (oldCullingLayout)
        m_ReadOnlyState->cullingMode = state.procedural ? 1 : 3;
    // A system culled under another mode would stay frozen once it is set to simulate always, so
    // it is woken here.
    if (cullingModeBefore != kCullingAlwaysSimulate && m_ReadOnlyState->cullingMode == kCullingAlwaysSimulate)
        ResumeAfterCull();
}

// Reads or writes the settings, state and modules in a fixed order. When reading, older layouts
// are converted first and the derived state is refreshed last, once all values are in place.
template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    // Only the tolerant read sees a stored version; older data chose its culling mode differently.
    const bool oldCullingLayout = transfer.IsReading() && transfer.IsVersionAtMost(5);
    const bool legacyInheritVelocity = transfer.IsReading() && transfer.IsVersionAtMost(1);
    // These values are overwritten by the transfer, so they are kept for AfterRead to see what has
    // changed.
    const int32_t moveWithTransformBefore = m_ReadOnlyState->moveWithTransform;
    const int32_t scalingModeBefore = m_ReadOnlyState->scalingMode;
    const int32_t cullingModeBefore = m_ReadOnlyState->cullingMode;
    m_ReadOnlyState->Transfer(transfer);
    m_State->Transfer(transfer);
    m_Modules->Transfer(transfer);
    // Very old data kept the inherited share in the main module.
    if (legacyInheritVelocity && m_Modules->initial.legacyInheritVelocity > 0.0f)
    {
        m_Modules->inheritVelocity.enabled = true;
        m_Modules->inheritVelocity.curve.Reset(MinMaxCurveMode::Scalar, m_Modules->initial.legacyInheritVelocity);
    }
    if (transfer.IsReading())
        AfterRead(oldCullingLayout, moveWithTransformBefore, scalingModeBefore, cullingModeBefore);
}

ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ParticleSystem)
