#pragma once
// The particle system component: a game object's main particle settings, its block of modules, its particle
// buffer and its runtime state. It plays, stops, clears, pre-warms and culls one system, and advances it by
// one delta time (the update, ParticleSystemUpdate.cpp); the update runs synchronously through UpdateNow
// and, once the manager schedules it, as one job per system and frame.

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Modules/ParticleSystem/ParticleTempArray.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Jobs/JobTypes.h"

#include <cstdint>
#include <limits>
#include <utility>

class Mesh;
class ParticleSystemManager;
class Transform;

// What one parent particle hands to a sub-emitter emission.
struct SubEmitterEmitParams
{
    ParticleSystemEmissionState* emission = nullptr;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
    uint32_t color = 0xFFFFFFFFu;
    Vector3f size = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f rotation = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f axisOfRotation = Vector3f(0.0f, 0.0f, 1.0f);
    float lifetimeFactor = 1.0f;
    float durationFactor = std::numeric_limits<float>::infinity();
    uint32_t randomSeed = 0;
    uint64_t count = 0;
    uint64_t rateCount = 0;
    float stepLength = 0.0f;
    float normalizedStart = 0.0f;
    float normalizedEnd = 0.0f;
    float remainingTime = 0.0f;
};

// The sub-emitters met by one hierarchy-wide script call.
typedef dynamic_array<ParticleSystem*> ParticleSystemList;

class ParticleSystem : public Component
{
    ZORVA_DECLARE_OBJECT(ParticleSystem, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Flags of Simulate: a fixed time step, and a restart from scratch first.
    enum SimulateFlags : uint32_t
    {
        kSimulateFixedStep = 1,
        kSimulateRestart = 2,
    };
    // Flags of an update: a fixed time step, and emissions computed in closed form.
    enum UpdateFlags : uint32_t
    {
        kUpdateFixedStep = 1,
        kUpdateProcedural = 2,
    };
    // Stop behaviours.
    enum StopBehavior : int32_t
    {
        kStopEmittingAndClear = 0,
        kStopEmitting = 1,
    };
    // Culling modes, the setting's values; 0 lets the component choose.
    enum CullingMode : int32_t
    {
        kCullingAutomatic = 0,
        kCullingPauseAndCatchup = 1,
        kCullingPause = 2,
        kCullingAlwaysSimulate = 3,
    };
    // Kinds of the transform a system follows besides its own.
    enum ExtraTransform : int
    {
        kExtraTransformNone = 0,
        kExtraTransformShapeRenderer = 1,
        kExtraTransformCustomSpace = 2,
    };

    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Frees what the system holds outside its buffer; runs on the main thread when it is destroyed.
    void MainThreadCleanup();
    void OnDidModifyMesh();
    void OnDidDeleteMesh(Mesh* mesh);
    void Deactivate(int operation) override;

    ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return *m_ReadOnlyState; }
    ParticleSystemState& GetState() { return *m_State; }
    const ParticleSystemState& GetState() const { return *m_State; }
    ParticleSystemModuleSet& GetModules() { return *m_Modules; }
    const ParticleSystemModuleSet& GetModules() const { return *m_Modules; }
    ParticleBuffer& GetParticles() { return *m_Buffer; }
    const ParticleBuffer& GetParticles() const { return *m_Buffer; }
    size_t GetParticleCount() const { return m_Buffer->GetCount(); }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    // The collision queries the frame's budget gave the system.
    int32_t GetRaycastAllotment() const { return m_RaycastAllotment; }
    // Set while this frame's update job is scheduled and not yet synced.
    bool IsJobScheduled() const { return m_Scheduled; }
    const JobFence& GetJobFence() const { return m_JobFence; }

    // Single-system operations; each needs the system's job finished (SyncJobs).
    void Play(bool allowPrewarm = true);
    void Stop(int32_t behavior);
    void Clear();
    void ClearParticles();
    bool IsAlive() const;
    bool IsPlaying() const;
    void Simulate(uint32_t flags, float t);
    void RestartRandomState();
    void StartSubEmitter();
    void SyncJobs(bool flush);
    void SetTransformInterests(bool on);
    void RefreshTransform(int extraKind, Transform& own, Transform* extra);
    int GetExtraTransform(Transform** out, bool fetch) const;
    void ReserveBuffer();
    int64_t EstimateParticleCount() const;
    // Whether the settings allow the whole simulation to be computed in closed form.
    bool ComputeProceduralMode() const;
    // (success, time to simulate) of a pre-warm or simulate call of t seconds; sets the system time.
    std::pair<bool, float> CalculatePrewarm(float t);
    // The longest chain of start lifetimes through the sub-emitters, from x.
    float SubEmitterChainLifetime(float x) const;
    void EnsureRenderer();
    // Flags every sub-emitter as driven by a parent, and the sub-emitters of those that are not listed.
    void MarkSubEmitters();

    // Culling while the renderer is not visible.
    int32_t GetEffectiveCullingMode() const;
    void Cull();
    void CheckCulling();
    bool CouldBeAliveAfterCull(double now) const;
    void ResumeAfterCull();

    // Accessors of the script side and the module bindings.
    float GetStartDelay() const;
    void SetStartDelay(float seconds);
    float GetSimulationSpeed() const;
    void SetSimulationSpeed(float speed);
    bool GetLooping() const;
    void SetLooping(bool looping);
    int32_t GetMoveWithTransform() const;
    float GetLengthInSec() const;
    int32_t GetMaxNumParticles() const;
    // Sets playOnAwake here and on every particle system below this one.
    void SetPlayOnAwake(bool value);
    // The texture sheet's tile counts while it is on, else (1, 1).
    std::pair<int, int> GetTileCount() const;

    // The update (ParticleSystemUpdate.cpp).
    static void UpdateJob(void* jobData);
    void UpdateNow(uint32_t flags, int32_t budget, float dt);
    static void PrepareJobData(ParticleSystemUpdateJobData& job, Transform& transform);
    static void RunUpdate(ParticleSystemUpdateJobData& job, uint32_t flags, int32_t budget);
    static float GetStepLength(bool fixed, bool unscaled, float dt);
    static void UpdateSteps(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, uint32_t flags, float step);
    static void SimulateStep(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end,
                             size_t* emitted, float dt);
    // The gravity that the integration adds to the velocities itself, clearing the animated velocities as it
    // goes: one pass over those arrays instead of three, where no module between them reads or writes them.
    struct VelocityInIntegration
    {
        bool active = false;
        bool gravity = false;
        float step[3] = {0.0f, 0.0f, 0.0f};
    };
    static VelocityInIntegration VelocityPassesToFuse(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer,
                                                      size_t first, size_t end, float dt);
    static void UpdateModulesPreSimulation(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first,
                                           size_t end, const float dt[4], bool wholeStep,
                                           bool velocityInIntegration = false);
    static void IntegrateAndKill(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first,
                                 const float dt[4], size_t* emitted, const VelocityInIntegration& fused);
    static void UpdateModulesPostSimulation(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first,
                                            size_t end, const float dt[4]);
    static void EmitParticles(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, uint64_t rate, uint64_t count,
                              float t, float e, float remainingSteps);
    static void StartNewParticles(ParticleSystemUpdateJobData& job, ParticleSystemEmissionState& emission,
                                  bool worldSpace, const Vector3f& emitterVelocity, const Matrix4x4f& placement,
                                  ParticleBuffer& buffer, size_t first, float t0, float e, float remainingSteps,
                                  float t1, uint64_t rate, size_t& count, bool axisFlag);
    static void ApplyStartSpeed(const ParticleSystem& system, ParticleBuffer& buffer, size_t first, size_t end,
                                const Vector3f& emitterVelocity, const float* birthTimes, bool applySpeed,
                                bool allowInherit);
    static void QueueProceduralEmission(ParticleSystemUpdateJobData& job, uint64_t rate, uint64_t count, float t,
                                        float e);
    static void UpdateProcedural(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer);
    static void UpdateSizes(const ParticleSystem& system, ParticleBuffer& buffer, size_t first, size_t end);
    static bool NeedsSizesEachStep(const ParticleSystem& system);
    void UpdateBufferRequirements();
    void RunScriptJob();
    // Per draw: output colours from the particles' colours, converted when the colour space is linear.
    static void UpdateModulesRenderTime(const ParticleSystemModuleSet& modules, const ParticleBuffer& buffer,
                                        uint32_t* colors, float* frames, bool linear, int meshCount);

    // Makes room for n new particles (n may shrink); returns the index of the first, a multiple of 4.
    static size_t AddParticles(ParticleSystem& system, ParticleBuffer& buffer, size_t& n, size_t& oldCount);
    // Closes the gap before the new particles and applies the ring-buffer mode.
    static void CompactNewParticles(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first,
                                    size_t oldCount, size_t n, size_t maxParticles);

    // After an update, on the main thread.
    void ApplyUpdateResult();
    void SendScriptMessages();

    // The frame of every listed system (ParticleSystemManager.cpp): scheduling in the PreLateUpdate phase,
    // completion, retirement and stop actions in the PostLateUpdate phase, and both at once.
    static void BeginUpdateAll();
    static void EndUpdateAll();
    static void UpdateAllNow();

    // Bounds (ParticleSystemBounds.cpp): measured from the particles or predicted from the settings, with the
    // size margin, in simulation space; centre and half size in world space.
    static void ComputeBounds(const ParticleSystem& system, ParticleBuffer& buffer, ParticleSystemState& state,
                              const ParticleSystemReadOnlyState& settings);
    static void GetBoundsCenterExtents(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                       Vector3f& center, Vector3f& extents);
    void UpdateBounds() { ComputeBounds(*this, *m_Buffer, *m_State, *m_ReadOnlyState); }

    // Script emits and reads (ParticleSystemEmit.cpp); each needs the system's job finished.
    void EmitCount(int32_t count);
    void EmitWithParams(const ParticleSystemEmitParams& params, int32_t count);
    void EmitParticleRecord(const ParticleSystemParticle& record);
    // The particles [first, first + count) as records; returns how many were read.
    size_t GetParticles(ParticleSystemParticle* records, size_t count, size_t first);
    // A particle record's size and colour as the enabled size and colour modules shape them now; without a 3D
    // start size, y and z follow x.
    Vector3f GetParticleCurrentSize3D(const ParticleSystemParticle& particle) const;
    uint32_t GetParticleCurrentColor(const ParticleSystemParticle& particle) const;
    // Sub-emitter emission from inside a parent's update.
    static void TriggerDeathSubEmitters(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t index);
    static void TriggerSubEmitter(ParticleSystemEmissionState& emission, ParticleSystemUpdateJobData& job,
                                  ParticleBuffer& buffer, int kind, size_t entryIndex, size_t index, float t0, float t1,
                                  float c, float d, float duration);
    static void EmitIntoSubEmitter(ParticleSystem& sub, ParticleSystemUpdateJobData* subJob,
                                   const SubEmitterEmitParams& params);
    static void GetParentParticleWorldState(const ParticleSystemUpdateJobData& job, const ParticleBuffer& buffer,
                                            size_t index, Vector3f& position, Vector3f& velocity);
    static void ApplyInheritedProperties(uint32_t properties, const SubEmitterEmitParams& parent, float d,
                                         SubEmitterEmitParams& out);

    // The walks of the hierarchy-wide script calls (ParticleSystemHierarchy.cpp): the system at the transform,
    // the sub-emitters of the systems met and, with recurse, every system below.
    static void PlayHierarchy(Transform& transform, bool recurse, ParticleSystemList& visited);
    static void StopHierarchy(Transform& transform, bool recurse, int32_t behavior, ParticleSystemList& visited);
    static void ClearHierarchy(Transform& transform, bool recurse, ParticleSystemList& visited);
    static bool IsAliveHierarchy(Transform& transform, bool recurse, ParticleSystemList& visited);
    // The script calls with their with-children flag: a fresh list, this system's job finished, then the walk.
    void PlayWithChildren(bool withChildren);
    void StopWithChildren(bool withChildren, int32_t behavior);
    void ClearWithChildren(bool withChildren);
    bool IsAliveWithChildren(bool withChildren);

    // The holder that drops the last reference of a buffer destroys it and its module set.
    static void ReleaseParticleData(ParticleBuffer* buffer, ParticleSystemModuleSet* modules, MemLabelId label);
    // 1 shifted by the particle systems' transform-change interest bit; 0 without it.
    static uint64_t GetTRSInterestMask();

private:
    friend class ParticleSystemManager;

    // Steps after a read: the procedural flag, the renderer refresh and the culling mode of older data.
    void AfterRead(bool oldCullingLayout, int32_t moveWithTransformBefore, int32_t scalingModeBefore,
                   int32_t cullingModeBefore);
    // stoppedEmitting and restartPending set, stopTime now.
    void MarkStopped();
    // The start delay drawn for a start, from the seed.
    float DrawStartDelay() const;
    // The start delay consumes t first; returns what is left after it, 0 while it lasts.
    static float ConsumeStartDelay(ParticleSystemState& state, float t);
    // The emission generator seeded from the current seed.
    void SeedEmission(ParticleSystemEmissionState& emission) const;
    void UpdateRigidbodyVelocity(ParticleSystemUpdateJobData& job, Transform& transform);
    static void OnHierarchyChanged(const TransformAccess* accesses, uint32_t count);
    // The sub-emitter entries of a job, grouped by kind, each sub-emitter made ready to be emitted into.
    static void BuildSubEmitterEntries(ParticleSystemUpdateJobData& job);
    // The walks over sub-emitters visit each system once and skip systems on their path, so lists that form
    // cycles end and lists that reach a system many ways cost no more than the systems they reach.
    struct SubEmitterWalk;
    void MarkSubEmitters(SubEmitterWalk& walk);
    // The longest sum of start lifetimes below this system; -infinity without sub-emitters.
    float SubEmitterChainLifetime(SubEmitterWalk& walk) const;
    // The bounds of every sub-emitter other than this system, after a simulation from the script.
    void RefreshSubEmitterBounds();
    // This system's seed and its modules' random states, without its sub-emitters.
    void RestartOwnRandomState();
    // Before the system goes away or drops its particles: its own job and any job that may emit into it.
    void WaitForJobsWritingThis();

    // Read by the update job.
    ParticleBuffer* m_Buffer;
    ParticleSystemReadOnlyState* m_ReadOnlyState;
    ParticleSystemState* m_State;
    ParticleSystemModuleSet* m_Modules;
    void* m_ScriptJobData;
    void* m_ScriptJob;
    // The main thread's own: written in both halves of every frame while another thread may run the update,
    // they keep off the line of what the job reads.
    alignas(64) bool m_Scheduled;
    JobFence m_JobFence;
    // The record the manager's schedule fills for each update job, kept from frame to frame; null until the
    // first schedule.
    ParticleSystemUpdateJobData* m_JobData;
    int32_t m_ManagerIndex;
    // Among the manager's unlisted systems of the frame. A system the batch delete frees on its own thread (an
    // unused asset, never scheduled) reads only this and its index there, never the manager's lists.
    bool m_Unlisted;
    int32_t m_LastCollisionQuality;
    int32_t m_QueryInterval;
    int32_t m_QueryCountdown;
    int32_t m_RaycastAllotment;
};

// The distinct live systems that a system's sub-emitter module lists (none while it is disabled), for one
// call.
class SubEmitterSystems : public ParticleTempArray<ParticleSystem*>
{
public:
    explicit SubEmitterSystems(const ParticleSystem& system);
};

// The time manager's current time, 0 without one.
double GetParticleSystemTimeNow();

// Where a module that works in world space (m) meets a system that simulates in world space (w); L and W are
// the runtime state's simulation-to-world and world-to-simulation matrices, s its emitter scale.
Matrix3x3f GetModuleSpaceMatrix(bool w, bool m, const Matrix4x4f& L, const Matrix4x4f& W, const Vector3f& s);
// (forward, back) rotations between the two spaces; false and identities when they agree.
bool GetModuleSpaceRotations(bool w, bool m, const Matrix4x4f& L, const Matrix4x4f& W, Matrix3x3f& forward,
                             Matrix3x3f& back);
bool GetModuleSpaceTransforms(bool w, bool m, const Matrix4x4f& L, const Matrix4x4f& W, Matrix4x4f& forward,
                              Matrix4x4f& back);
// (scale, offset) that maps a speed in [x, y] into 0..1 for the by-speed modules.
std::pair<float, float> GetCurveRangeScaleOffset(float x, float y);
