#pragma once
// The world step's phases as jobs. A ranged task splits its item array into at most 16 consecutive ranges; each
// job walks its range in order and writes only its items and its own result list. The stepping thread applies
// the lists in job order, so results recorded once per item come out in item order whatever the worker count.
//
// The library routines jobs call (b2Distance, also inside b2TestOverlap, and b2TimeOfImpact) bump libbox2d's
// statistics counters (b2_gjkCalls, b2_toiCalls and the like) without synchronisation. The engine never reads
// or writes them, and the thread checker cannot see them (the library is not instrumented). Jobs never
// allocate from the world's block allocator, which is not thread-safe.

#include "External/Box2D/Box2D/Jobs/b2BroadPhase.h"
#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

namespace zorva2d
{
class b2World;
class b2ContactManager;
class b2IslandDiscreteSolver;
class b2Joint;

class b2Task
{
public:
    explicit b2Task(b2World* world) : m_world(world) {}

    JobFence m_fence;
    b2World* m_world;

protected:
    ~b2Task() = default;
};

// The job function and cost record of one task type. The job queue estimates a job's cost by the address of
// its function, and the step weighs a task's workers against running it here by its type's last runs: each
// type has its own, as a flag-clearing range and a collide range differ a hundredfold.
struct b2RangedJobKind
{
    JobForEachFunc run;
    // Smoothed over the type's last runs, here or on the workers.
    std::atomic<uint32_t> picosecondsPerItem{0};
};

class b2RangedTask : public b2Task
{
public:
    b2RangedTask(b2World* world, int32 minItemsPerJob) : b2Task(world), m_minItemsPerJob(minItemsPerJob) {}

    // Schedules the job function over the ranges; variants that apply results also wait.
    virtual void Execute() { Schedule(false); }
    virtual int32 GetItemCount() const = 0;
    // Waits for the scheduled jobs; nothing when none were scheduled.
    void Complete();
    // One range, timed for the type's cost record.
    void RunTimedJob(unsigned job);

    int32 m_minItemsPerJob;
    int32 m_jobCount = 0;
    JobRange m_ranges[kMaxJobRanges];

protected:
    ~b2RangedTask() = default;
    // Makes the ranges and schedules one job per range. A single range (always so without a job queue) runs
    // here at once, and so do all of them when the type's last runs say their whole work is less than a
    // worker's wake-up is worth: the stepping thread would pay the kick and wait for the wake-up.
    void Schedule(bool wait);
    virtual void RunRange(int32 job, size_t first, size_t count) = 0;
    virtual b2RangedJobKind& GetJobKind() const = 0;

private:
    void NoteCost(uint64_t nanoseconds, size_t items) const;
};

template <class Task> struct b2RangedJobOf
{
    static void Run(void* task, unsigned job)
    {
        static_cast<Task*>(static_cast<b2RangedTask*>(task))->RunTimedJob(job);
    }
    static inline b2RangedJobKind kind{&Run};
};

// Below this much work, in nanoseconds, a task's ranges run on the stepping thread (0: never). Tests of the
// job paths set 0, so that their small scenes still go to the workers.
uint64_t GetStepTaskRunHereBar2D();
void SetStepTaskRunHereBar2D(uint64_t nanoseconds);

// Shared by the tasks over a body or contact array.
template <class T> class b2ArrayTask : public b2RangedTask
{
public:
    b2ArrayTask(b2World* world, int32 minItemsPerJob, dynamic_array<T*>& items)
        : b2RangedTask(world, minItemsPerJob), m_items(items.data()), m_count(int32(items.size()))
    {
    }
    b2ArrayTask(b2World* world, int32 minItemsPerJob, T** items, int32 count)
        : b2RangedTask(world, minItemsPerJob), m_items(items), m_count(count)
    {
    }
    int32 GetItemCount() const override { return m_count; }

protected:
    ~b2ArrayTask() = default;
    T** m_items;
    int32 m_count;
};
using b2BodyArrayTask = b2ArrayTask<b2Body>;
using b2ContactArrayTask = b2ArrayTask<b2Contact>;

// A stage of the discrete island solver, added to the solver's job batch behind the previous stage.
class b2BatchTask
{
public:
    b2BatchTask(JobKickBatch* batch, b2World* world, b2IslandDiscreteSolver* solver)
        : m_batch(batch), m_world(world), m_solver(solver)
    {
    }
    // Adds the stage behind the dependency and returns the fence the next stage waits for; a stage without
    // work passes the dependency on. Without a job queue the stage runs at once.
    virtual JobFence Schedule(JobFence dependency);
    virtual ~b2BatchTask() = default;

    JobKickBatch* m_batch;
    JobFence m_fence;
    b2World* m_world;
    b2IslandDiscreteSolver* m_solver;

protected:
    virtual bool HasWork() const { return true; }
    virtual void Run() {}

private:
    static void RunJob(void* task);
};

// A stage whose items are split into job ranges like a ranged task's.
class b2BatchRangedTask : public b2BatchTask
{
public:
    b2BatchRangedTask(JobKickBatch* batch, b2World* world, b2IslandDiscreteSolver* solver, int32 minItemsPerJob)
        : b2BatchTask(batch, world, solver), m_minItemsPerJob(minItemsPerJob)
    {
    }
    JobFence Schedule(JobFence dependency) override;
    virtual int32 GetItemCount() const = 0;

    int32 m_minItemsPerJob;
    int32 m_jobCount = 0;
    JobRange m_ranges[kMaxJobRanges];

protected:
    virtual void RunRange(int32 job, int32 first, int32 count) = 0;

private:
    static void RunJob(void* task, unsigned job);
};

// The cached island indices of a job group, copied from its bodies before the bodies' indices are cleared.
class b2PrepareDiscreteIslandContactIndexTask final : public b2ContactArrayTask
{
public:
    b2RangedJobKind& GetJobKind() const override
    {
        return b2RangedJobOf<b2PrepareDiscreteIslandContactIndexTask>::kind;
    }
    b2PrepareDiscreteIslandContactIndexTask(b2World* world, b2Contact** contacts, int32 count);

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

class b2PrepareDiscreteIslandJointIndexTask final : public b2ArrayTask<b2Joint>
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2PrepareDiscreteIslandJointIndexTask>::kind; }
    b2PrepareDiscreteIslandJointIndexTask(b2World* world, b2Joint** joints, int32 count);

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

class b2PrepareDiscreteIslandBodyIndexTask final : public b2BodyArrayTask
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2PrepareDiscreteIslandBodyIndexTask>::kind; }
    b2PrepareDiscreteIslandBodyIndexTask(b2World* world, b2Body** bodies, int32 count);
    void Execute() override { Schedule(true); }

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

// A contact list per job range, applied in job order.
class b2ContactResultTask : public b2ContactArrayTask
{
public:
    b2ContactResultTask(b2World* world, int32 minItemsPerJob, dynamic_array<b2Contact*>& contacts);
    ~b2ContactResultTask() = default;

    dynamic_array<b2Contact*> m_results[kMaxJobRanges];
};

class b2ClearBodyForcesTask final : public b2BodyArrayTask
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2ClearBodyForcesTask>::kind; }
    b2ClearBodyForcesTask(b2World* world, dynamic_array<b2Body*>& bodies);

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

template <class T> class b2ClearFlagsTask : public b2ArrayTask<T>
{
public:
    b2ClearFlagsTask(b2World* world, dynamic_array<T*>& items);

protected:
    ~b2ClearFlagsTask() = default;
};

class b2ClearBodyIslandFlagsTask final : public b2ClearFlagsTask<b2Body>
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2ClearBodyIslandFlagsTask>::kind; }
    using b2ClearFlagsTask::b2ClearFlagsTask;

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

class b2ClearContactIslandFlagsTask final : public b2ClearFlagsTask<b2Contact>
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2ClearContactIslandFlagsTask>::kind; }
    using b2ClearFlagsTask::b2ClearFlagsTask;

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

// The continuous solve's start: island state and cached times of impact cleared.
void b2ResetForContinuousSolve(b2Body* body);
void b2ResetForContinuousSolve(b2Contact* contact);

template <class T> using b2ClearContinuousFlagsTask = b2ClearFlagsTask<T>;

class b2ClearContinuousBodyIslandFlagsTask final : public b2ClearContinuousFlagsTask<b2Body>
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2ClearContinuousBodyIslandFlagsTask>::kind; }
    using b2ClearFlagsTask::b2ClearFlagsTask;

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

class b2ClearContinuousContactIslandFlagsTask final : public b2ClearContinuousFlagsTask<b2Contact>
{
public:
    b2RangedJobKind& GetJobKind() const override
    {
        return b2RangedJobOf<b2ClearContinuousContactIslandFlagsTask>::kind;
    }
    using b2ClearFlagsTask::b2ClearFlagsTask;

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

class b2ContactsCollideTask final : public b2ContactResultTask
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2ContactsCollideTask>::kind; }
    b2ContactsCollideTask(b2World* world, dynamic_array<b2Contact*>& contacts);
    // Destroys, wakes and calls the listener for the recorded contacts, in job order.
    void ApplyDeferred();

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

// Enabled, with a sensor fixture, and with a body that is awake and not static: updated after the step.
bool b2IsSensorContactToUpdate(const b2Contact* contact);

class b2UpdateTriggerContactsTask final : public b2ContactResultTask
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2UpdateTriggerContactsTask>::kind; }
    b2UpdateTriggerContactsTask(b2World* world, dynamic_array<b2Contact*>& contacts);
    // The immediate update of every recorded sensor contact, in job order.
    void ApplyUpdates();

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};
// The new-contact search: each job queries the tree for its slice of the move buffer, sorts its own pairs and
// checks them; the stepping thread creates the contacts.
class b2FindNewContactsTask final : public b2RangedTask
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2FindNewContactsTask>::kind; }
    struct Candidate
    {
        int32 proxyIdA;
        int32 proxyIdB;
        b2FixtureProxy* proxyA;
        b2FixtureProxy* proxyB;
    };

    b2FindNewContactsTask(b2World* world);
    // Runs the jobs, waits, creates the contacts and empties the move buffer.
    void Execute() override;
    int32 GetItemCount() const override { return m_count; }
    void CreateContacts();

    dynamic_array<b2Pair> m_pairs[kMaxJobRanges];
    dynamic_array<Candidate> m_candidates[kMaxJobRanges];

protected:
    void RunRange(int32 job, size_t first, size_t count) override;

private:
    const int32* m_moveBuffer;
    int32 m_count;
};
// Tasks that bring the broad-phase boxes of moved bodies up to date: proxies the tree must move are recorded
// by the jobs and moved by the stepping thread, in job order or sorted by proxy id.
class b2ProxyMoveTask : public b2BodyArrayTask
{
public:
    struct Move
    {
        int32 proxyId;
        b2FixtureProxy* proxy;
        b2Vec2 displacement;
    };

    void ApplyMoves();

    dynamic_array<Move> m_moves[kMaxJobRanges];

protected:
    b2ProxyMoveTask(b2World* world, int32 minItemsPerJob, b2Body** bodies, int32 count);
    ~b2ProxyMoveTask() = default;
    // The body's proxy boxes over its sweep; records those the tree must move.
    void RecordMoves(int32 job, b2Body* body);
};

// The bodies the discrete solve moved (those with the island flag).
class b2SynchronizeFixturesTask final : public b2ProxyMoveTask
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2SynchronizeFixturesTask>::kind; }
    explicit b2SynchronizeFixturesTask(b2World* world);
    void Execute() override;

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

// The bodies of a continuous sub-step island: island flags cleared, dynamic bodies' boxes brought up to date.
// Their contacts' flags are cleared by the stepping thread afterwards, since two island bodies share contacts.
class b2SynchronizeContinuousFixturesTask final : public b2ProxyMoveTask
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2SynchronizeContinuousFixturesTask>::kind; }
    b2SynchronizeContinuousFixturesTask(b2World* world, b2Body** bodies, int32 count);
    void Execute() override;

protected:
    void RunRange(int32 job, size_t first, size_t count) override;
};

// The position integration and write-back of a continuous sub-step island.
class b2SolveContinuousIslandIntegrationPositionsTask final : public b2BodyArrayTask
{
public:
    b2RangedJobKind& GetJobKind() const override
    {
        return b2RangedJobOf<b2SolveContinuousIslandIntegrationPositionsTask>::kind;
    }
    b2SolveContinuousIslandIntegrationPositionsTask(b2World* world, b2Body** bodies, b2Position* positions,
                                                    b2Velocity* velocities, int32 count, float h);
    void Execute() override { Schedule(true); }

protected:
    void RunRange(int32 job, size_t first, size_t count) override;

private:
    b2Position* m_positions;
    b2Velocity* m_velocities;
    float m_h;
};
struct b2ImpactInput;

// The earliest time of impact of the continuous contacts; each job keeps its range's earliest.
class b2FindMinimumContactTask final : public b2ContactArrayTask
{
public:
    b2RangedJobKind& GetJobKind() const override { return b2RangedJobOf<b2FindMinimumContactTask>::kind; }
    b2FindMinimumContactTask(b2World* world, dynamic_array<b2Contact*>& contacts, const b2ImpactInput* inputs);
    void Execute() override { Schedule(true); }
    // The earliest over the jobs in job order; of equal times the first in the array wins.
    b2Contact* FindMinimum(float* minAlpha) const;

    b2Contact* m_minContact[kMaxJobRanges];
    float m_minAlpha[kMaxJobRanges];

protected:
    void RunRange(int32 job, size_t first, size_t count) override;

private:
    const b2ImpactInput* m_inputs;
};
} // namespace zorva2d
