#pragma once
// The discrete solve's job form: the island search packs consecutive islands into groups by cost, and each
// group is solved by twelve stages chained on the workers while the search goes on; a group none of whose
// stages splits into ranges is one job running the twelve in turn. Static bodies may sit in
// several groups at once: the stages read them and never write them; a static body of a range that falls
// asleep is put to rest by the stepping thread once every group is done.

#include "External/Box2D/Box2D/Jobs/b2ContactSolver.h"
#include "External/Box2D/Box2D/Jobs/b2StepTasks.h"
#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace zorva2d
{
class b2World;
class b2Joint;

// One group's slices of the search's arrays; island indices are positions within the group.
struct b2IslandGroup
{
    b2Body** bodies = nullptr;
    b2Contact** contacts = nullptr;
    b2Joint** joints = nullptr;
    b2Position* positions = nullptr;
    b2Velocity* velocities = nullptr;
    int32 bodyCount = 0;
    int32 contactCount = 0;
    int32 jointCount = 0;

    // By the island solver's cost settings.
    int32 Cost() const;
};

int64_t b2IslandCost(int64_t bodies, int64_t contacts, int64_t joints);

// The search of the job form. Islands are found as in the serial solve; a static body is taken into a group
// once, by its first island there. A group is handed over as soon as its cost reaches the threshold, the rest
// after the last seed.
class b2IslandGroupSearch
{
public:
    class Dispatcher
    {
    public:
        // Must clear the island indices of the group's bodies before it returns: later groups take static
        // bodies in again by them.
        virtual void Dispatch(const b2IslandGroup& group) = 0;

    protected:
        ~Dispatcher() = default;
    };

    explicit b2IslandGroupSearch(b2World* world);
    ~b2IslandGroupSearch();
    b2IslandGroupSearch(const b2IslandGroupSearch&) = delete;
    b2IslandGroupSearch& operator=(const b2IslandGroupSearch&) = delete;

    // Island flags must be clear. The groups' arrays live as long as the search.
    void Run(Dispatcher& dispatcher);

private:
    struct Sink;

    b2World* m_world;
    void* m_arrays;
    b2Body** m_bodies;
    b2Contact** m_contacts;
    b2Joint** m_joints;
    b2Position* m_positions;
    b2Velocity* m_velocities;
};

struct b2PostSolveRecord
{
    b2Contact* contact;
    b2ContactImpulse impulse;
};

class b2IslandDiscreteSolver;

// Groups that are one job each go to the workers in packs: a group of a few small islands is a few
// microseconds of work, less than what its own hand-over and wake-up would cost. A pack is handed over once its
// cost reaches a share of the world's whole cost, so that a step makes a few packs per thread however small its
// islands are, and the first packs reach the workers while the search goes on.
class b2SolverPacks
{
public:
    explicit b2SolverPacks(b2World* world);
    ~b2SolverPacks();
    b2SolverPacks(const b2SolverPacks&) = delete;
    b2SolverPacks& operator=(const b2SolverPacks&) = delete;

    void Add(b2IslandDiscreteSolver* solver, int64_t cost);
    // Hands over the open pack, then waits for every pack.
    void Complete();

private:
    struct Pack
    {
        b2IslandDiscreteSolver** solvers;
        int32 count;
        JobFence fence;
    };
    static void RunPack(void* pack);
    void Close();

    // Reserved for the most groups a step can make, as running packs point into it.
    dynamic_array<b2IslandDiscreteSolver*> m_solvers{kMemTempJobAlloc};
    dynamic_array<Pack> m_packs{kMemTempJobAlloc};
    size_t m_open = 0;
    int64_t m_cost = 0;
    int64_t m_bar = 0;
};

class b2IslandDiscreteSolver
{
public:
    b2IslandDiscreteSolver(b2World* world, const b2TimeStep& step, const b2IslandGroup& group);
    ~b2IslandDiscreteSolver();
    b2IslandDiscreteSolver(const b2IslandDiscreteSolver&) = delete;
    b2IslandDiscreteSolver& operator=(const b2IslandDiscreteSolver&) = delete;

    // Caches the island indices (so the search may take the static bodies into the next group), then hands
    // the stages to the workers. A group that is one job goes into the packs.
    void Schedule(b2SolverPacks& packs);
    // Waits for the last stage.
    void Complete();
    // Puts static bodies of ranges that fell asleep to rest; only once every group is done, since groups still
    // running read them.
    void PutStaticBodiesToRest();
    // Post-solve with each contact's recorded impulses, in group order.
    void ReportPostSolve(b2ContactListener* listener) const;

    int32 GetBodyCount() const { return m_bodyCount; }
    int32 GetContactCount() const { return m_contactCount; }
    int32 GetJointCount() const { return m_jointCount; }

    // The stages' work, by range for the ranged stages.
    void IntegrateVelocities(int32 job, int32 first, int32 count);
    void InitializeContacts(int32 job, int32 first, int32 count);
    void InitializeVelocityConstraints(int32 job, int32 first, int32 count);
    void WarmStart();
    void InitializeJoints();
    void SolveVelocities();
    void StoreImpulses(int32 job, int32 first, int32 count);
    void IntegratePoses();
    void SolvePositions();
    void WritePoses(int32 job, int32 first, int32 count);
    void RecordPostSolve(int32 job, int32 first, int32 count);
    void UpdateSleep(int32 job, int32 first, int32 count);

    // Every stage, one after another, each over all its items, on the calling thread: the group is not split.
    void RunWhole();

private:
    struct Stages;

    const b2Vec2* m_gravity;
    bool m_positionSolved = false;
    b2Body** m_bodies;
    b2Contact** m_contacts;
    b2Joint** m_joints;
    b2TimeStep m_step;
    b2Position* m_positions;
    b2Velocity* m_velocities;
    // The group's own storage: constraints and post-solve records.
    void* m_storage;
    b2ContactPositionConstraint* m_positionConstraints;
    b2ContactVelocityConstraint* m_velocityConstraints;
    b2PostSolveRecord* m_postSolve;
    int32 m_bodyCount;
    int32 m_jointCount;
    int32 m_contactCount;
    b2World* m_world;
    JobKickBatch m_batch;
    JobFence m_finalFence;
    b2ContactSolver m_contactSolver;
    // Set by the sleep stage for each of its ranges that fell asleep.
    bool m_rangeAtRest[kMaxJobRanges] = {};
    // Only for a group whose stages split into ranges.
    Stages* m_stages;
};

// The stages: each runs one piece of the solver's work, over job ranges or as one job.
template <void (b2IslandDiscreteSolver::*Work)(int32, int32, int32)>
class b2SolverRangedStage final : public b2BatchRangedTask
{
public:
    b2SolverRangedStage(JobKickBatch* batch, b2World* world, b2IslandDiscreteSolver* solver, int32 minItemsPerJob,
                        int32 count)
        : b2BatchRangedTask(batch, world, solver, minItemsPerJob), m_count(count)
    {
    }
    int32 GetItemCount() const override { return m_count; }

protected:
    void RunRange(int32 job, int32 first, int32 count) override { (m_solver->*Work)(job, first, count); }

private:
    int32 m_count;
};

template <void (b2IslandDiscreteSolver::*Work)()> class b2SolverStage final : public b2BatchTask
{
public:
    b2SolverStage(JobKickBatch* batch, b2World* world, b2IslandDiscreteSolver* solver, bool hasWork)
        : b2BatchTask(batch, world, solver), m_hasWork(hasWork)
    {
    }

protected:
    bool HasWork() const override { return m_hasWork; }
    void Run() override { (m_solver->*Work)(); }

private:
    bool m_hasWork;
};

using b2SolveDiscreteIslandVelocitiesTask = b2SolverRangedStage<&b2IslandDiscreteSolver::IntegrateVelocities>;
using b2InitializeContactSolverTask = b2SolverRangedStage<&b2IslandDiscreteSolver::InitializeContacts>;
using b2InitializeVelocityConstraintsTask = b2SolverRangedStage<&b2IslandDiscreteSolver::InitializeVelocityConstraints>;
using b2WarmStartContactSolverTask = b2SolverStage<&b2IslandDiscreteSolver::WarmStart>;
using b2InitializeVelocityJointConstraintsTask = b2SolverStage<&b2IslandDiscreteSolver::InitializeJoints>;
using b2SolveVelocityConstraintsTask = b2SolverStage<&b2IslandDiscreteSolver::SolveVelocities>;
using b2StoreConstraintImpulsesTask = b2SolverRangedStage<&b2IslandDiscreteSolver::StoreImpulses>;
using b2SolveDiscreteIslandIntegratePosesTask = b2SolverStage<&b2IslandDiscreteSolver::IntegratePoses>;
using b2SolvePositionConstraintsTask = b2SolverStage<&b2IslandDiscreteSolver::SolvePositions>;
using b2SolveDiscreteIslandWritePosesTask = b2SolverRangedStage<&b2IslandDiscreteSolver::WritePoses>;
using b2ReportPostSolveTask = b2SolverRangedStage<&b2IslandDiscreteSolver::RecordPostSolve>;
using b2SolveDiscreteIslandBodySleepTask = b2SolverRangedStage<&b2IslandDiscreteSolver::UpdateSleep>;
} // namespace zorva2d
