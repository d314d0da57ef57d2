/*
 * The awake bodies are divided into groups of whole islands, and each group is solved without
 * touching another group's moving bodies. b2IslandGroupSearch walks the seeds, fills slices of
 * shared arrays and dispatches a group when it is costly enough. A b2IslandDiscreteSolver then
 * takes the group: Schedule either builds a chain of stage jobs, or passes a small group to
 * b2SolverPacks, or runs it on the spot when there is no job queue. Work that touches shared
 * static bodies or calls the listener waits for PutStaticBodiesToRest and ReportPostSolve, after
 * the jobs have finished.
 */
#include "External/Box2D/Box2D/Jobs/b2IslandDiscreteSolver.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Island.h"
#include "External/Box2D/Box2D/Jobs/b2IslandSearch.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>
#include <cfloat>

namespace zorva2d
{
namespace
{
size_t AlignedSize(size_t size)
{
    // Rounds up to a multiple of 16: 20 becomes 32, 32 stays 32 and 0 stays 0.
    return (size + 15) & ~size_t(15);
}
} // namespace

int64_t b2IslandCost(int64_t bodies, int64_t contacts, int64_t joints)
{
    // The weights come from the world's settings, so costs compare with
    // m_IslandSolverCostThreshold on the same scale. The sum is 64-bit because it is also taken
    // over the whole world.
    const WorldJobOptions2D& options = GetWorldStepValues2D().settings;
    return bodies * options.m_IslandSolverBodyCostScale + contacts * options.m_IslandSolverContactCostScale +
           joints * options.m_IslandSolverJointCostScale;
}

int32 b2IslandGroup::Cost() const
{
    return int32(b2IslandCost(bodyCount, contactCount, jointCount));
}

namespace
{
// Packs per thread of the queue (its workers and the stepping thread): enough that the threads finish close
// together, few enough that each pack is worth its hand-over.
constexpr int64_t kPacksPerThread = 4;
} // namespace

b2SolverPacks::b2SolverPacks(b2World* world)
{
    // Every group holds at least one non-static body.
    const size_t most = world->m_nonStaticBodies.size();
    // Both arrays must not reallocate once filled: packs point into m_solvers, and running jobs
    // hold the address of their Pack. The reserve covers the worst case of one group per
    // non-static body and one pack per group.
    m_solvers.reserve(most);
    m_packs.reserve(most);
    const b2ContactManager& contacts = world->m_contactManager;
    const int64_t whole =
        b2IslandCost(int64_t(most), int64_t(contacts.m_contacts.size() + contacts.m_continuousContacts.size()),
                     world->GetJointCount());
    const int64_t threads = int64_t(GetJobQueueThreadCount()) + 1;
    // With a total cost of 8000 and 3 workers there are 4 threads, so a pack closes at 8000 / 16 =
    // 500. In a small world the threshold setting takes over: at a total of 800 the share is just
    // 50.
    m_bar = std::max<int64_t>(GetWorldStepValues2D().settings.m_IslandSolverCostThreshold,
                              whole / (kPacksPerThread * threads));
}

b2SolverPacks::~b2SolverPacks()
{
    // Jobs still running would read packs and solvers, so the arrays cannot go before they finish.
    Complete();
}

void b2SolverPacks::Add(b2IslandDiscreteSolver* solver, int64_t cost)
{
    // The solver is kept by pointer and has to stay alive until Complete returns.
    m_solvers.push_back(solver);
    m_cost += cost;
    if (m_cost >= m_bar)
        Close();
}

void b2SolverPacks::Close()
{
    // m_open is the index of the first solver not yet in a pack. With 5 solvers and m_open 3, the
    // new pack covers solvers 3 and 4; with nothing open there is no empty pack.
    if (m_open == m_solvers.size())
        return;

    m_packs.push_back(Pack{m_solvers.data() + m_open, int32(m_solvers.size() - m_open), JobFence()});
    m_open = m_solvers.size();
    m_cost = 0;
    // The pack is scheduled from its final place in the array, because the fence is set there and
    // the job reads that same object.
    Pack& pack = m_packs.back();
    ScheduleJob(pack.fence, &b2SolverPacks::RunPack, &pack);
}

void b2SolverPacks::Complete()
{
    // The last pack is usually below the bar, so it has to be closed here or its groups would not
    // be solved. A second call adds no pack, which lets the destructor follow an explicit
    // Complete.
    Close();
    for (Pack& pack : m_packs)
        CompleteFence(pack.fence);
}

void b2SolverPacks::RunPack(void* pack)
{
    const Pack* self = static_cast<const Pack*>(pack);

    // Groups in a pack run one after another on one thread, each with all its stages.
    for (int32 i = 0; i < self->count; ++i)
        self->solvers[i]->RunWhole();
}

// Appends an island to the current group; a static body already in the group keeps its one entry.
struct b2IslandGroupSearch::Sink
{
    b2IslandGroup group;
    uint8_t* searched;
    // Static bodies met by the current island's search, including those that already had an entry
    // in the group; Run clears their island flags.
    dynamic_array<b2Body*> islandStatics{kMemTempJobAlloc};

    void Add(b2Body* b)
    {
        if (b->m_type == b2_staticBody)
        {
            islandStatics.push_back(b);
            // An index other than -1 means the body already has a slot in this group. Indices must
            // therefore be back at -1 before the next group is searched, or that group would miss
            // its static bodies.
            if (b->m_islandIndex != -1)
                return;
        }
        else
            searched[b->m_arrayIndex] = 1;
        // The index counts from the start of the group, not of the island, matching the group's
        // position and velocity slices.
        b->m_islandIndex = group.bodyCount;
        group.bodies[group.bodyCount++] = b;
    }
    void Add(b2Contact* contact) { group.contacts[group.contactCount++] = contact; }
    void Add(b2Joint* joint) { group.joints[group.jointCount++] = joint; }
    // The next group starts behind this one.
    void Advance()
    {
        // The slices move on by the counts before those are zeroed. Groups already dispatched keep
        // their own slices, so they can be solved while the search fills the next.
        group.bodies += group.bodyCount;
        group.contacts += group.contactCount;
        group.joints += group.jointCount;
        group.positions += group.bodyCount;
        group.velocities += group.bodyCount;
        group.bodyCount = group.contactCount = group.jointCount = 0;
    }
};

b2IslandGroupSearch::b2IslandGroupSearch(b2World* world) : m_world(world)
{
    // Static bodies may have an entry in each group, at most one per contact or joint that brought them in.
    const size_t contacts =
        world->m_contactManager.m_contacts.size() + world->m_contactManager.m_continuousContacts.size();
    const size_t joints = size_t(world->GetJointCount());
    // For example, 10 boxes each touching one static ground, in 10 groups, need 20 entries: 10
    // boxes and the ground 10 times. The bound gives 11 bodies + 10 contacts = 21.
    const size_t entries = size_t(world->GetBodyCount()) + contacts + joints;
    const size_t bodyBytes = AlignedSize(entries * sizeof(b2Body*));
    const size_t contactBytes = AlignedSize(contacts * sizeof(b2Contact*));
    const size_t jointBytes = AlignedSize(joints * sizeof(b2Joint*));
    const size_t positionBytes = AlignedSize(entries * sizeof(b2Position));
    const size_t velocityBytes = AlignedSize(entries * sizeof(b2Velocity));
    // One block holds all five arrays. Each size is rounded up so that the next array starts
    // aligned, and the extra 16 bytes keep the request above zero in an empty world. Solvers point
    // into this block, so it must outlive them.
    char* p = static_cast<char*>(ZORVA_MALLOC_ALIGNED(
        kMemTempJobAlloc, bodyBytes + contactBytes + jointBytes + positionBytes + velocityBytes + 16, 16));
    m_arrays = p;
    m_bodies = reinterpret_cast<b2Body**>(p);
    m_contacts = reinterpret_cast<b2Contact**>(p + bodyBytes);
    m_joints = reinterpret_cast<b2Joint**>(p + bodyBytes + contactBytes);
    m_positions = reinterpret_cast<b2Position*>(p + bodyBytes + contactBytes + jointBytes);
    m_velocities = reinterpret_cast<b2Velocity*>(p + bodyBytes + contactBytes + jointBytes + positionBytes);
}

b2IslandGroupSearch::~b2IslandGroupSearch()
{
    ZORVA_FREE(kMemTempJobAlloc, m_arrays);
}

void b2IslandGroupSearch::Run(Dispatcher& dispatcher)
{
    const dynamic_array<b2Body*>& seeds = m_world->m_nonStaticBodies;
    const int32 threshold = GetWorldStepValues2D().settings.m_IslandSolverCostThreshold;
    const size_t bodyCount = size_t(m_world->GetBodyCount());
    // The stack, and which non-static bodies are in a group already: those are being solved, so the seed
    // walk must not read their flags.
    char* scratch = static_cast<char*>(
        ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, AlignedSize(bodyCount * sizeof(b2Body*)) + seeds.size() + 16, 16));
    b2Body** stack = reinterpret_cast<b2Body**>(scratch);
    Sink sink;
    // One byte per non-static body follows the stack. Sink writes it by m_arrayIndex and the loop
    // reads it by seed position, so m_arrayIndex must be the body's place in m_nonStaticBodies.
    sink.searched = reinterpret_cast<uint8_t*>(scratch + AlignedSize(bodyCount * sizeof(b2Body*)));
    std::fill(sink.searched, sink.searched + seeds.size(), uint8_t(0));
    sink.group.bodies = m_bodies;
    sink.group.contacts = m_contacts;
    sink.group.joints = m_joints;
    sink.group.positions = m_positions;
    sink.group.velocities = m_velocities;

    for (size_t i = 0; i < seeds.size(); ++i)
    {
        // The searched test has to stay first: it short-circuits the seed test, which looks at the
        // body itself.
        if (sink.searched[i] || !b2IsIslandSeed(seeds[i]))
            continue;
        sink.islandStatics.clear();
        b2SearchIsland(seeds[i], stack, sink);
        // Static bodies do not join islands together. Clearing their flag lets a later island take
        // in the same ground, while the moving bodies keep theirs.
        for (b2Body* b : sink.islandStatics)
            b->m_flags &= ~b2Body::e_islandFlag;
        // Small islands share a group until it is worth dispatching. With a threshold of 100,
        // islands of cost 40, 30 and 50 go out together at 120; an island is not divided between
        // groups.
        if (sink.group.Cost() >= threshold)
        {
            dispatcher.Dispatch(sink.group);
            sink.Advance();
        }
    }
    // What remains below the threshold still has to be solved.
    if (sink.group.bodyCount > 0)
        dispatcher.Dispatch(sink.group);
    ZORVA_FREE(kMemTempJobAlloc, scratch);
}

// The stage tasks of one group that is split over jobs. The order array holds addresses of this
// object's own members, so a copy would point back into the original. Stages without items are
// given a zero count or false, by the same conditions RunWhole tests; a change to one belongs in
// both.
struct b2IslandDiscreteSolver::Stages
{
    Stages(b2IslandDiscreteSolver* s, JobKickBatch* batch, b2World* world)
        : velocities(batch, world, s, BodiesPerJob(), s->m_bodyCount),
          initializeContacts(batch, world, s, ContactsPerJob(), s->m_contactCount),
          initializeVelocityConstraints(batch, world, s, ContactsPerJob(), s->m_contactCount),
          warmStart(batch, world, s, s->m_contactCount > 0), initializeJoints(batch, world, s, s->m_jointCount > 0),
          solveVelocities(batch, world, s, s->m_contactCount + s->m_jointCount > 0),
          storeImpulses(batch, world, s, ContactsPerJob(), s->m_contactCount),
          integratePoses(batch, world, s, s->m_bodyCount > 0),
          // Always run: with nothing to correct it reports solved, which the sleep stage needs.
          solvePositions(batch, world, s, true), writePoses(batch, world, s, BodiesPerJob(), s->m_bodyCount),
          reportPostSolve(batch, world, s, ContactsPerJob(), s->m_contactCount),
          sleep(batch, world, s, BodiesPerJob(), s->m_bodyCount)
    {
    }
    static int32 BodiesPerJob() { return GetWorldStepValues2D().settings.m_IslandSolverBodiesPerJob; }
    static int32 ContactsPerJob() { return GetWorldStepValues2D().settings.m_IslandSolverContactsPerJob; }

    // The order carries data: warm starting needs finished constraints, poses integrate the solved
    // velocities, and sleep reads both the written-back velocities and the result of the position
    // solve.
    b2SolveDiscreteIslandVelocitiesTask velocities;
    b2InitializeContactSolverTask initializeContacts;
    b2InitializeVelocityConstraintsTask initializeVelocityConstraints;
    b2WarmStartContactSolverTask warmStart;
    b2InitializeVelocityJointConstraintsTask initializeJoints;
    b2SolveVelocityConstraintsTask solveVelocities;
    b2StoreConstraintImpulsesTask storeImpulses;
    b2SolveDiscreteIslandIntegratePosesTask integratePoses;
    b2SolvePositionConstraintsTask solvePositions;
    b2SolveDiscreteIslandWritePosesTask writePoses;
    b2ReportPostSolveTask reportPostSolve;
    b2SolveDiscreteIslandBodySleepTask sleep;
    // The order the stages run in.
    b2BatchTask* const order[12] = {&velocities,    &initializeContacts, &initializeVelocityConstraints,
                                    &warmStart,     &initializeJoints,   &solveVelocities,
                                    &storeImpulses, &integratePoses,     &solvePositions,
                                    &writePoses,    &reportPostSolve,    &sleep};
};

namespace
{
b2ContactSolverDef GroupSolverDef(const b2TimeStep& step, const b2IslandGroup& group)
{
    b2ContactSolverDef def;
    def.step = step;
    def.contacts = group.contacts;
    def.count = group.contactCount;
    def.positions = group.positions;
    def.velocities = group.velocities;
    // No allocator is needed, since the solver is handed constraint arrays that lie in the group's
    // own storage.
    def.allocator = nullptr;
    return def;
}

size_t GroupStorageBytes(int32 contacts)
{
    // The three sizes must match the offsets worked out in the solver's constructor: position
    // constraints, velocity constraints, then the post-solve records.
    return AlignedSize(size_t(contacts) * sizeof(b2ContactPositionConstraint)) +
           AlignedSize(size_t(contacts) * sizeof(b2ContactVelocityConstraint)) +
           AlignedSize(size_t(contacts) * sizeof(b2PostSolveRecord));
}
} // namespace

// The constraint pointers are derived from m_storage, and the records from m_velocityConstraints.
// Members initialise in the order the class declares them, not the order listed here, so that
// declaration order must be kept.
b2IslandDiscreteSolver::b2IslandDiscreteSolver(b2World* world, const b2TimeStep& step, const b2IslandGroup& group)
    : m_gravity(&world->GetGravity()), m_bodies(group.bodies), m_contacts(group.contacts), m_joints(group.joints),
      m_step(step), m_positions(group.positions), m_velocities(group.velocities),
      m_storage(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, GroupStorageBytes(group.contactCount) + 16, 16)),
      m_positionConstraints(static_cast<b2ContactPositionConstraint*>(m_storage)),
      m_velocityConstraints(reinterpret_cast<b2ContactVelocityConstraint*>(
          static_cast<char*>(m_storage) +
          AlignedSize(size_t(group.contactCount) * sizeof(b2ContactPositionConstraint)))),
      m_postSolve(reinterpret_cast<b2PostSolveRecord*>(
          reinterpret_cast<char*>(m_velocityConstraints) +
          AlignedSize(size_t(group.contactCount) * sizeof(b2ContactVelocityConstraint)))),
      m_bodyCount(group.bodyCount), m_jointCount(group.jointCount), m_contactCount(group.contactCount), m_world(world),
      m_contactSolver(GroupSolverDef(step, group), m_positionConstraints, m_velocityConstraints), m_stages(nullptr)
{
}

b2IslandDiscreteSolver::~b2IslandDiscreteSolver()
{
    // The jobs work in this storage and in the stages, so they must be finished before the solver
    // is destroyed.
    if (m_stages != nullptr)
        ZORVA_DELETE(m_stages, kMemTempJobAlloc);
    ZORVA_FREE(kMemTempJobAlloc, m_storage);
}

void b2IslandDiscreteSolver::Schedule(b2SolverPacks& packs)
{
    b2PrepareDiscreteIslandContactIndexTask contacts(m_world, m_contacts, m_contactCount);
    b2PrepareDiscreteIslandJointIndexTask joints(m_world, m_joints, m_jointCount);
    contacts.Execute();
    joints.Execute();
    // Contacts and joints take their indices from the bodies, so both tasks have to finish before
    // the body index task runs.
    contacts.Complete();
    joints.Complete();
    b2PrepareDiscreteIslandBodyIndexTask bodies(m_world, m_bodies, m_bodyCount);
    bodies.Execute();

    // A chain of stages that are one job each runs no faster on the workers than one job running them all,
    // and costs a hand-over and a wake-up per stage: a small group is one job. A stage splits into ranges
    // only past its minimum per job, with any worker count.
    const WorldJobOptions2D& options = GetWorldStepValues2D().settings;
    // The comparison is strict: with 50 bodies per job, 50 bodies stay one job and 51 split.
    // Without workers nothing splits.
    const bool splits = GetJobQueueThreadCount() > 0 && (m_bodyCount > options.m_IslandSolverBodiesPerJob ||
                                                         m_contactCount > options.m_IslandSolverContactsPerJob);
    if (!splits)
    {
        // With no queue the group is solved before this call returns. Otherwise it joins a pack,
        // and m_finalFence stays unset because the pack's fence covers it.
        if (GetJobQueue() == nullptr)
            RunWhole();
        else
            packs.Add(this, b2IslandCost(m_bodyCount, m_contactCount, m_jointCount));
        return;
    }
    m_stages = ZORVA_NEW(Stages, kMemTempJobAlloc)(this, &m_batch, m_world);
    JobFence fence;
    // Each stage depends on the fence of the one before, so the last fence stands for the whole
    // chain. The batch is kicked once, after all stages are in it.
    for (b2BatchTask* stage : m_stages->order)
        fence = stage->Schedule(fence);
    m_batch.Kick();
    m_finalFence = fence;
}

void b2IslandDiscreteSolver::RunWhole()
{
    // The stages in their order, each over all its items as one range.
    if (m_bodyCount > 0)
        IntegrateVelocities(0, 0, m_bodyCount);
    if (m_contactCount > 0)
    {
        InitializeContacts(0, 0, m_contactCount);
        InitializeVelocityConstraints(0, 0, m_contactCount);
        WarmStart();
    }
    if (m_jointCount > 0)
        InitializeJoints();
    if (m_contactCount + m_jointCount > 0)
        SolveVelocities();
    if (m_contactCount > 0)
        StoreImpulses(0, 0, m_contactCount);
    if (m_bodyCount > 0)
        IntegratePoses();
    // This runs even without contacts and joints, since UpdateSleep needs m_positionSolved set for
    // free-moving bodies too.
    SolvePositions();
    if (m_bodyCount > 0)
        WritePoses(0, 0, m_bodyCount);
    if (m_contactCount > 0)
        RecordPostSolve(0, 0, m_contactCount);
    if (m_bodyCount > 0)
        UpdateSleep(0, 0, m_bodyCount);
}

void b2IslandDiscreteSolver::Complete()
{
    // The fence is empty for a group that ran whole; a packed group is waited for through
    // b2SolverPacks::Complete. Clearing it makes a second call do nothing.
    if (!m_finalFence.IsEmpty())
        CompleteFence(m_finalFence);
    m_finalFence.Clear();
}

void b2IslandDiscreteSolver::PutStaticBodiesToRest()
{
    // A group run whole had one sleep range, all of its bodies.
    const JobRange whole{0, size_t(m_bodyCount), 1};
    // The ranges must be those UpdateSleep was given, because m_rangeAtRest is indexed by the same
    // job number. A static body may belong to several groups, so it is put to rest here and not
    // inside the jobs.
    const int32 ranges = m_stages != nullptr ? m_stages->sleep.m_jobCount : 1;
    for (int32 j = 0; j < ranges; ++j)
    {
        if (!m_rangeAtRest[j])
            continue;
        const JobRange& range = m_stages != nullptr ? m_stages->sleep.m_ranges[j] : whole;
        for (size_t i = range.startIndex; i < range.startIndex + range.count; ++i)
            if (m_bodies[i]->m_type == b2_staticBody)
                m_bodies[i]->PutToRest();
    }
}

void b2IslandDiscreteSolver::ReportPostSolve(b2ContactListener* listener) const
{
    // The records were filled by the jobs, so this must wait for them; the listener then runs on
    // the calling thread, in contact order.
    for (int32 i = 0; i < m_contactCount; ++i)
        listener->PostSolve(m_postSolve[i].contact, &m_postSolve[i].impulse);
}

void b2IslandDiscreteSolver::IntegrateVelocities(int32, int32 first, int32 count)
{
    // The range is counted from the start of the group, so jobs with separate ranges write
    // separate slots.
    for (int32 i = first; i < first + count; ++i)
        b2IntegrateVelocity(m_bodies[i], *m_gravity, m_step.dt, m_positions + i, m_velocities + i);
}

void b2IslandDiscreteSolver::InitializeContacts(int32, int32 first, int32 count)
{
    m_contactSolver.InitializeConstraints(first, count);
}

void b2IslandDiscreteSolver::InitializeVelocityConstraints(int32, int32 first, int32 count)
{
    m_contactSolver.InitializeVelocityConstraints(first, count);
}

void b2IslandDiscreteSolver::WarmStart()
{
    // This is not split into ranges: contacts that share a body add to the same velocity, and two
    // jobs could overwrite each other's sums.
    m_contactSolver.WarmStart();
}

void b2IslandDiscreteSolver::InitializeJoints()
{
    const b2SolverData data{m_step, m_positions, m_velocities};
    for (int32 i = 0; i < m_jointCount; ++i)
        m_joints[i]->InitVelocityConstraints(data);
}

void b2IslandDiscreteSolver::SolveVelocities()
{
    // Each constraint works on the velocities the previous one left, so the iterations run as one
    // sequential job.
    b2SolveIslandVelocities(m_contactSolver, m_joints, m_jointCount, b2SolverData{m_step, m_positions, m_velocities});
}

void b2IslandDiscreteSolver::StoreImpulses(int32, int32 first, int32 count)
{
    m_contactSolver.StoreImpulses(first, count);
}

void b2IslandDiscreteSolver::IntegratePoses()
{
    b2IntegratePositions(m_positions, m_velocities, m_bodyCount, m_step.dt);
}

void b2IslandDiscreteSolver::SolvePositions()
{
    m_positionSolved = b2SolveIslandPositions(m_contactSolver, m_joints, m_jointCount,
                                              b2SolverData{m_step, m_positions, m_velocities});
}

void b2IslandDiscreteSolver::WritePoses(int32, int32 first, int32 count)
{
    for (int32 i = first; i < first + count; ++i)
        if (m_bodies[i]->m_type != b2_staticBody)
            b2WriteIslandBody(m_bodies[i], m_positions[i], m_velocities[i]);
}

void b2IslandDiscreteSolver::RecordPostSolve(int32, int32 first, int32 count)
{
    for (int32 i = first; i < first + count; ++i)
    {
        const b2ContactVelocityConstraint& vc = m_velocityConstraints[i];
        b2PostSolveRecord& record = m_postSolve[i];
        // The contact is found through the constraint's own contactIndex. Just the first
        // pointCount impulses are filled, so readers must go by count.
        record.contact = m_contacts[vc.contactIndex];
        record.impulse.count = vc.pointCount;
        for (int32 j = 0; j < vc.pointCount; ++j)
        {
            record.impulse.normalImpulses[j] = vc.points[j].normalImpulse;
            record.impulse.tangentImpulses[j] = vc.points[j].tangentImpulse;
        }
    }
}

void b2IslandDiscreteSolver::UpdateSleep(int32 job, int32 first, int32 count)
{
    float minSleepTime = FLT_MAX;
    for (int32 i = first; i < first + count; ++i)
        if (m_bodies[i]->m_type != b2_staticBody)
            minSleepTime = b2Min(minSleepTime, b2AdvanceSleepTime(m_bodies[i], m_step.dt));
    // The decision is taken per range. With a limit of 0.5, sleep times 0.6 and 0.9 give 0.6 and
    // the range rests; a body at 0.2 keeps all of it awake. A range of static bodies alone keeps
    // FLT_MAX and depends on the position solve.
    m_rangeAtRest[job] = minSleepTime >= GetWorldStepValues2D().timeToSleep && m_positionSolved;
    if (!m_rangeAtRest[job])
        return;
    // Static bodies are left for PutStaticBodiesToRest, which reads the mark set above.
    for (int32 i = first; i < first + count; ++i)
        if (m_bodies[i]->m_type != b2_staticBody)
            m_bodies[i]->PutToRest();
}
} // namespace zorva2d
