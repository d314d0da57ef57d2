#pragma once
// The engine-wide list of particle systems that are playing or still have live particles, the fences that
// the rendering side hands over before particle data may change again, and the generator that gives systems
// with an automatic seed a new seed at every start. Once per frame it schedules one update job per listed
// system, sub-emitters after the system that spawns them (ParticleSystem::BeginUpdateAll), and later
// completes, applies and retires them (ParticleSystem::EndUpdateAll). One instance exists between the
// particle system's class initialisation and clean-up.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AtomicStack;
class JobKickBatch;
class ParticleSystem;
struct ParticleSystemUpdateJobData;

class ParticleSystemManager
{
public:
    // Jobs are handed to the workers whenever this many are pending.
    static constexpr int kKickLimit = 100;

    explicit ParticleSystemManager(MemLabelId label);
    ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // Appends the system unless it is listed.
    void AddSystem(ParticleSystem& system);
    // The last entry takes the system's place.
    void RemoveSystem(ParticleSystem& system);
    const dynamic_array<ParticleSystem*>& GetActiveSystems() const { return m_ActiveSystems; }

    // The next output of the seed generator.
    int32_t NextRandomSeed() { return static_cast<int32_t>(m_SeedGenerator.Next()); }

    // Waits for the update job of every listed system.
    void SyncAllJobs();
    // The CPU fence of the graphics device after which drawing no longer reads particle data.
    void RecordRenderFence(uint64_t fence) { m_PendingRenderFence = fence; }
    uint64_t GetPendingRenderFence() const { return m_PendingRenderFence; }
    // A job fence to complete before particle data changes again; any thread.
    void DeferFence(const JobFence& fence);
    // Waits for the render fence and every deferred fence.
    void FlushRenderFences();
    // Takes every deferred fence at once; completes each when asked, then frees it.
    void CompleteDeferredFences(bool wait);

    // The halves of ParticleSystem::BeginUpdateAll.
    void PrepareFrame();
    void ScheduleUpdates(float multiplier);
    void ApplyColliderForces();
    // Each system's raycast allotment of the frame: its particle count at high quality, a share of the quality
    // level's budget at medium and low quality, nothing when it does not query this frame.
    void DistributeRaycastBudget();

    // A system scheduled this frame whose update job must be finished before it is touched again: the pending
    // jobs of the frame are handed to the workers first. The scheduled flag stays.
    void WaitForScheduledJob(ParticleSystem& system);
    // Waits for every job scheduled this frame without applying results; their scheduled flags stay.
    void CompleteAllScheduledJobs();
    // Completes the jobs of systems scheduled this frame that are not listed (their game object is inactive).
    void SyncUnlistedJobs();
    // A system that goes away forgets its place among those.
    void ForgetUnlisted(ParticleSystem& system);

private:
    // One node of a frame's sub-emitter tree.
    struct ScheduleEntry
    {
        ParticleSystem* system;
        ParticleSystemUpdateJobData* jobData;
        JobFence* parentFence;                // null for the root
        int32_t depth;
    };
    struct FrameSchedule;

    static ParticleSystemUpdateJobData* CreateUpdateJobData(ParticleSystem& system, float deltaTime);
    static float DeltaTimeOf(const ParticleSystem& system, float dt, float udt);
    // The tree below the frame's first node: each system once, at the deepest place a path reaches it.
    void BuildSubEmitterTree(FrameSchedule& frame);
    uint32_t AddTreeNode(FrameSchedule& frame, ParticleSystem& system);
    void ScheduleTree(FrameSchedule& frame, ParticleSystem& root);
    void Schedule(FrameSchedule& frame, ParticleSystem& system, ParticleSystemUpdateJobData* jobData,
                  const JobFence* dependency);

    dynamic_array<ParticleSystem*> m_ActiveSystems;
    dynamic_array<ParticleSystem*> m_UnlistedScheduled;
    uint64_t m_PendingRenderFence;
    AtomicStack* m_DeferredFences;
    RandomGenerator m_SeedGenerator;
    // The batch of the schedule in progress, null outside it.
    JobKickBatch* m_ActiveBatch;
};

// Null outside the particle system's class initialisation and clean-up.
ParticleSystemManager* GetParticleSystemManagerPtr();
void CreateParticleSystemManager();
void DestroyParticleSystemManager();
