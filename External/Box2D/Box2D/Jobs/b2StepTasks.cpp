/*
 * Splits the loops of a physics step into ranges and runs them on the job queue or, when that
 * wouldn't pay, on the calling thread. Jobs write to their own items and to lists picked by job
 * index, so they need no locks; changes to shared structures such as the contact list and the
 * broad phase wait for a merge on the calling thread. The usual order is Schedule, Complete, then
 * the merge method, which walks the first m_jobCount lists. The batch tasks instead chain their
 * jobs through fences.
 */
#include "External/Box2D/Box2D/Jobs/b2StepTasks.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2Island.h"
#include "External/Box2D/Box2D/Jobs/b2Joint.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"

#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>
#include <chrono>

namespace zorva2d
{
namespace
{
// Estimated work, in nanoseconds, below which a task with several ranges runs on the calling
// thread.
uint64_t g_RunHereBar = JobQueue::kWorthWakingNanoseconds;
} // namespace

uint64_t GetStepTaskRunHereBar2D()
{
    return g_RunHereBar;
}

// Zero turns the estimate off, so that tasks with more than one range go to the queue whenever
// there is one.
void SetStepTaskRunHereBar2D(uint64_t nanoseconds)
{
    g_RunHereBar = nanoseconds;
}

// With wait false the jobs may still be running on return, so the task must stay alive and its
// results untouched until Complete.
void b2RangedTask::Schedule(bool wait)
{
    const int32 n = GetItemCount();
    // Reset first, so that a merge after an empty run finds no lists to walk.
    m_jobCount = 0;
    if (n <= 0)
        return;
    m_jobCount = ConfigureJobRanges(m_ranges, size_t(n), size_t(m_minItemsPerJob));
    if (m_jobCount <= 0)
        return;
    // One range gains nothing from a worker: the hand-over would cost more than most ranges' work.
    if (GetJobQueue() == nullptr || m_jobCount == 1)
    {
        // This path isn't timed, so it adds nothing to the cost record.
        RunRange(0, m_ranges[0].startIndex, m_ranges[0].count);
        return;
    }
    // A type that never ran in ranges starts here and learns its cost.
    b2RangedJobKind& kind = GetJobKind();
    const uint64_t picoseconds = kind.picosecondsPerItem.load(std::memory_order_relaxed);
    // The bar is scaled to picoseconds to match the record. At 2000 ps an item, 500 items make
    // 1,000,000 ps, which stays here under a bar of 2000 ns. An unmeasured type has a cost of 0
    // and so starts here too.
    if (g_RunHereBar > 0 && picoseconds * uint64_t(n) < g_RunHereBar * 1000)
    {
        const auto start = std::chrono::steady_clock::now();
        // Keeps the same ranges and job numbers as the queue would, so the per-job results come
        // out in the same lists.
        for (int32 j = 0; j < m_jobCount; ++j)
            RunRange(j, m_ranges[j].startIndex, m_ranges[j].count);
        // Timing the inline runs lets the estimate rise, so a type that turns out costly moves to
        // the queue later.
        NoteCost(
            uint64_t(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()),
            size_t(n));
        return;
    }
    ScheduleJobForEach(m_fence, kind.run, this, unsigned(m_jobCount));
    if (wait)
        Complete();
}

void b2RangedTask::Complete()
{
    if (!m_fence.IsEmpty())
        CompleteFence(m_fence);
    // An emptied fence makes a second call to Complete do nothing.
    m_fence.Clear();
}

// Runs one range and records its own cost, so the estimate also follows types that run on workers.
void b2RangedTask::RunTimedJob(unsigned job)
{
    const JobRange& range = m_ranges[job];
    const auto start = std::chrono::steady_clock::now();
    RunRange(int32(job), range.startIndex, range.count);
    NoteCost(
        uint64_t(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()),
        range.count);
}

void b2RangedTask::NoteCost(uint64_t nanoseconds, size_t items) const
{
    if (items == 0)
        return;
    // Jobs of one task that race here lose a sample, which only makes the record a little older.
    std::atomic<uint32_t>& record = GetJobKind().picosecondsPerItem;
    // Picoseconds keep cheap items measurable: 500 ns over 200 items is 2500. The minimum of 1
    // keeps a measured cost apart from 0, which means not measured yet.
    const uint64_t sample = std::max<uint64_t>(1, nanoseconds * 1000 / items);
    const uint64_t last = record.load(std::memory_order_relaxed);
    // Moves a quarter of the way to the new sample, so one odd run changes little: 1000 followed
    // by 2000 gives 1250.
    const uint64_t smoothed = last == 0 ? sample : (3 * last + sample) / 4;
    // Capped before narrowing, since a wrapped value would make a costly type look cheap.
    record.store(uint32_t(std::min<uint64_t>(smoothed, 0xFFFFFFFFu)), std::memory_order_relaxed);
}

JobFence b2BatchTask::Schedule(JobFence dependency)
{
    // Handing back the dependency keeps the chain whole: whoever waits on the result still waits
    // for the earlier work. HasWork is asked now, not when the job runs.
    if (!HasWork())
        return dependency;
    if (GetJobQueue() == nullptr)
    {
        Run();
        // The work is already done, so an empty fence leaves nothing to wait for.
        return JobFence();
    }
    m_batch->ScheduleJobDepends(m_fence, &b2BatchTask::RunJob, this, dependency);
    return m_fence;
}

// Plain function entry for the queue; the task pointer must remain valid until the job has run.
void b2BatchTask::RunJob(void* task)
{
    static_cast<b2BatchTask*>(task)->Run();
}

JobFence b2BatchRangedTask::Schedule(JobFence dependency)
{
    const int32 n = GetItemCount();
    // The ranges are fixed here, before the dependency has finished, so the item count must
    // already be final.
    m_jobCount = n > 0 ? ConfigureJobRanges(m_ranges, size_t(n), size_t(m_minItemsPerJob)) : 0;
    if (m_jobCount <= 0)
        return dependency;
    if (GetJobQueue() == nullptr)
    {
        // Without a queue the ranges run one after another, through the same entry the workers
        // use.
        for (int32 j = 0; j < m_jobCount; ++j)
            RunJob(this, unsigned(j));
        return JobFence();
    }
    m_batch->ScheduleJobForEachDepends(m_fence, &b2BatchRangedTask::RunJob, this, unsigned(m_jobCount), nullptr,
                                       dependency);
    return m_fence;
}

void b2BatchRangedTask::RunJob(void* task, unsigned job)
{
    b2BatchRangedTask* self = static_cast<b2BatchRangedTask*>(task);
    const JobRange& range = self->m_ranges[job];
    self->RunRange(int32(job), int32(range.startIndex), int32(range.count));
}

b2PrepareDiscreteIslandContactIndexTask::b2PrepareDiscreteIslandContactIndexTask(b2World* world, b2Contact** contacts,
                                                                                 int32 count)
    : b2ContactArrayTask(world, GetWorldStepValues2D().settings.m_ClearFlagsPerJob, contacts, count)
{
}

void b2PrepareDiscreteIslandContactIndexTask::RunRange(int32, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        b2CacheIslandIndices(m_items[i]);
}

b2PrepareDiscreteIslandJointIndexTask::b2PrepareDiscreteIslandJointIndexTask(b2World* world, b2Joint** joints,
                                                                             int32 count)
    : b2ArrayTask<b2Joint>(world, GetWorldStepValues2D().settings.m_ClearFlagsPerJob, joints, count)
{
}

void b2PrepareDiscreteIslandJointIndexTask::RunRange(int32, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        b2CacheIslandIndices(m_items[i]);
}

b2PrepareDiscreteIslandBodyIndexTask::b2PrepareDiscreteIslandBodyIndexTask(b2World* world, b2Body** bodies, int32 count)
    : b2BodyArrayTask(world, GetWorldStepValues2D().settings.m_ClearFlagsPerJob, bodies, count)
{
}

void b2PrepareDiscreteIslandBodyIndexTask::RunRange(int32, size_t first, size_t count)
{
    // Here -1 marks a body as having no place in an island.
    for (size_t i = first; i < first + count; ++i)
        m_items[i]->m_islandIndex = -1;
}

b2ContactResultTask::b2ContactResultTask(b2World* world, int32 minItemsPerJob, dynamic_array<b2Contact*>& contacts)
    : b2ContactArrayTask(world, minItemsPerJob, contacts)
{
    // One result list per possible job, labelled as temporary job memory because workers make them
    // grow.
    for (dynamic_array<b2Contact*>& list : m_results)
        list.set_memory_label(kMemTempJobAlloc);
}

b2ClearBodyForcesTask::b2ClearBodyForcesTask(b2World* world, dynamic_array<b2Body*>& bodies)
    : b2BodyArrayTask(world, GetWorldStepValues2D().settings.m_ClearBodyForcesPerJob, bodies)
{
}

void b2ClearBodyForcesTask::RunRange(int32, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
    {
        // Forces act for one step; left in place they would be added to those of the next.
        m_items[i]->m_force.SetZero();
        m_items[i]->m_torque = 0.0f;
    }
}

template <class T>
b2ClearFlagsTask<T>::b2ClearFlagsTask(b2World* world, dynamic_array<T*>& items)
    : b2ArrayTask<T>(world, GetWorldStepValues2D().settings.m_ClearFlagsPerJob, items)
{
}
// The constructor's body is in this source file, so the two versions in use have to be
// instantiated here for other files to link.
template class b2ClearFlagsTask<b2Body>;
template class b2ClearFlagsTask<b2Contact>;

void b2ClearBodyIslandFlagsTask::RunRange(int32, size_t first, size_t count)
{
    // Bodies don't share m_flags and an item belongs to one range, so a plain read and write is
    // enough.
    for (size_t i = first; i < first + count; ++i)
        m_items[i]->m_flags &= ~(b2Body::e_islandFlag | b2Body::e_startAsleepFlag);
}

void b2ClearContactIslandFlagsTask::RunRange(int32, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        m_items[i]->m_flags &= ~b2Contact::e_islandFlag;
}

// Puts a body back to the start of its sweep and out of any island, ready for the search for
// impacts.
void b2ResetForContinuousSolve(b2Body* body)
{
    body->m_flags &= ~(b2Body::e_islandFlag | b2Body::e_startAsleepFlag);
    body->m_sweep.alpha0 = 0.0f;
    body->m_islandIndex = -1;
}

void b2ResetForContinuousSolve(b2Contact* c)
{
    c->m_islandIndexA = -1;
    c->m_islandIndexB = -1;
    // Without e_toiFlag a time of impact kept from before no longer counts as known.
    c->m_flags &= ~(b2Contact::e_toiFlag | b2Contact::e_islandFlag);
    c->m_toiCount = 0;
    // A time of 1 is the end of the step, meaning no impact within it.
    c->m_toi = 1.0f;
}

void b2ClearContinuousBodyIslandFlagsTask::RunRange(int32, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        b2ResetForContinuousSolve(m_items[i]);
}

void b2ClearContinuousContactIslandFlagsTask::RunRange(int32, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        b2ResetForContinuousSolve(m_items[i]);
}

b2ContactsCollideTask::b2ContactsCollideTask(b2World* world, dynamic_array<b2Contact*>& contacts)
    : b2ContactResultTask(world, GetWorldStepValues2D().settings.m_CollideContactsPerJob, contacts)
{
}

// Decides the fate of each contact in the range but leaves destruction and listener calls to
// ApplyDeferred. The filter is called from here, so several jobs can be inside it at once.
void b2ContactsCollideTask::RunRange(int32 job, size_t first, size_t count)
{
    const b2ContactManager& manager = m_world->m_contactManager;
    b2ContactFilter* filter = manager.m_contactFilter;
    const bool hasListener = manager.m_contactListener != nullptr;
    dynamic_array<b2Contact*>& results = m_results[job];
    // A contact enters the list at most once, so this room suffices for the whole range.
    results.reserve(count);
    for (size_t i = first; i < first + count; ++i)
    {
        b2Contact* c = m_items[i];
        b2Fixture* fixtureA = c->GetFixtureA();
        b2Fixture* fixtureB = c->GetFixtureB();
        b2Body* bodyA = fixtureA->GetBody();
        b2Body* bodyB = fixtureB->GetBody();
        // Filtering is repeated only for contacts flagged for it, and before the sleep test, so
        // that a pair now excluded goes away even if both bodies sleep.
        if (c->m_flags & b2Contact::e_filterFlag)
        {
            if (!bodyB->ShouldCollide(bodyA) || (filter && !filter->ShouldCollide(fixtureA, fixtureB)))
            {
                c->m_flags |= b2Contact::e_deferredDestroyFlag;
                results.push_back(c);
                continue;
            }
            c->m_flags &= ~b2Contact::e_filterFlag;
        }
        // With nothing awake and moving on either side the contact can't change, so it keeps its
        // state.
        if (!bodyA->IsAwakeAndNonStatic() && !bodyB->IsAwakeAndNonStatic())
            continue;
        const int32 proxyIdA = fixtureA->m_proxies[c->GetChildIndexA()].proxyId;
        const int32 proxyIdB = fixtureB->m_proxies[c->GetChildIndexB()].proxyId;
        // Once the boxes part in the broad phase the contact has no reason to exist. It is
        // flagged, not destroyed, because other jobs are still working on the shared contact data.
        if (!manager.m_broadPhase.TestOverlap(proxyIdA, proxyIdB))
        {
            c->m_flags |= b2Contact::e_deferredDestroyFlag;
            results.push_back(c);
            continue;
        }
        // A nonzero result means that something remains for the calling thread to do.
        if (c->UpdateDeferred(hasListener) != 0)
            results.push_back(c);
    }
}

// Must run after the jobs are complete: it changes the contact manager and calls the listener, one
// contact at a time.
void b2ContactsCollideTask::ApplyDeferred()
{
    b2ContactManager& manager = m_world->m_contactManager;
    for (int32 job = 0; job < m_jobCount; ++job)
    {
        for (b2Contact* c : m_results[job])
        {
            if (c->m_flags & b2Contact::e_deferredDestroyFlag)
            {
                // Clear the flags before Destroy, since the contact must not be touched
                // afterwards.
                c->m_flags &= ~b2Contact::e_deferredFlags;
                manager.Destroy(c);
            }
            else
                c->ApplyDeferred(manager.m_contactListener);
        }
    }
}

// True for an enabled contact with at least one sensor and at least one body that is awake and not
// static.
bool b2IsSensorContactToUpdate(const b2Contact* c)
{
    if (!c->IsEnabled())
        return false;
    const b2Fixture* fixtureA = c->GetFixtureA();
    const b2Fixture* fixtureB = c->GetFixtureB();
    if (!fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    return fixtureA->GetBody()->IsAwakeAndNonStatic() || fixtureB->GetBody()->IsAwakeAndNonStatic();
}

b2UpdateTriggerContactsTask::b2UpdateTriggerContactsTask(b2World* world, dynamic_array<b2Contact*>& contacts)
    : b2ContactResultTask(world, GetWorldStepValues2D().settings.m_UpdateTriggerContactsPerJob, contacts)
{
}

void b2UpdateTriggerContactsTask::RunRange(int32 job, size_t first, size_t count)
{
    dynamic_array<b2Contact*>& results = m_results[job];
    // Jobs just pick the contacts; the updates wait because they call the listener.
    for (size_t i = first; i < first + count; ++i)
        if (b2IsSensorContactToUpdate(m_items[i]))
            results.push_back(m_items[i]);
}

// Runs on the calling thread once the jobs are done, so the listener gets its calls one by one.
void b2UpdateTriggerContactsTask::ApplyUpdates()
{
    b2ContactListener* listener = m_world->m_contactManager.m_contactListener;
    for (int32 job = 0; job < m_jobCount; ++job)
        for (b2Contact* c : m_results[job])
            c->Update(listener);
}
namespace
{
bool PairLess(int32 a0, int32 b0, int32 a1, int32 b1)
{
    // Orders by the first id, then the second: (2,4), (2,9), (3,1).
    return a0 < a1 || (a0 == a1 && b0 < b1);
}

// The whole list sorted at once on the stepping thread, as the other merges of the step are done: a single job
// that this thread waits for at once would only add a hand-over and a wake-up.
template <class T, class Less> void SortWhole(dynamic_array<T>& items, Less less)
{
    std::sort(items.begin(), items.end(), less);
}

// The tree query of one new-contact job: pairs go to the job's own list.
struct PairQuery
{
    int32 queryProxyId;
    dynamic_array<b2Pair>* pairs;
    bool QueryCallback(int32 proxyId)
    {
        // Skips the proxy's hit on itself and stores the smaller id first, so that 7 finding 3 and
        // 3 finding 7 both give (3,7) and can be recognised as one pair.
        if (proxyId != queryProxyId)
            pairs->push_back(b2Pair{b2Min(proxyId, queryProxyId), b2Max(proxyId, queryProxyId)});
        // True tells the tree to go on, as all overlaps are wanted.
        return true;
    }
};
} // namespace

// Points straight into the broad phase's move buffer, so nothing may be added to that buffer until
// the jobs have finished.
b2FindNewContactsTask::b2FindNewContactsTask(b2World* world)
    : b2RangedTask(world, GetWorldStepValues2D().settings.m_NewContactsPerJob),
      m_moveBuffer(world->m_contactManager.m_broadPhase.GetMoveBuffer().data()),
      m_count(world->m_contactManager.m_broadPhase.GetMoveCount())
{
    for (int32 j = 0; j < kMaxJobRanges; ++j)
    {
        m_pairs[j].set_memory_label(kMemTempJobAlloc);
        m_candidates[j].set_memory_label(kMemTempJobAlloc);
    }
}

void b2FindNewContactsTask::Execute()
{
    // Waits, because CreateContacts reads the lists that the jobs fill.
    Schedule(true);
    CreateContacts();
}

// Finds the overlaps of the moved proxies, removes repeats and keeps the pairs worth a contact.
// Tree and manager are only read here, which lets the jobs share them.
void b2FindNewContactsTask::RunRange(int32 job, size_t first, size_t count)
{
    const b2ContactManager& manager = m_world->m_contactManager;
    const b2DynamicTree& tree = manager.m_broadPhase.GetTree();
    dynamic_array<b2Pair>& pairs = m_pairs[job];
    pairs.reserve(count);
    PairQuery query{b2BroadPhase::e_nullProxy, &pairs};
    for (size_t i = first; i < first + count; ++i)
    {
        query.queryProxyId = m_moveBuffer[i];
        // The move buffer can hold null entries, which have no box to query with.
        if (query.queryProxyId != b2BroadPhase::e_nullProxy)
            tree.Query(&query, tree.GetFatAABB(query.queryProxyId));
    }
    // Sorting brings equal pairs together, so comparing with the previous entry is enough to drop
    // repeats.
    std::sort(pairs.begin(), pairs.end(),
              [](const b2Pair& a, const b2Pair& b)
              { return PairLess(a.proxyIdA, a.proxyIdB, b.proxyIdA, b.proxyIdB); });
    dynamic_array<Candidate>& candidates = m_candidates[job];
    candidates.reserve(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const b2Pair pair = pairs[i];
        // Two proxies that both moved find each other twice when they fall into the same range.
        if (i > 0 && pairs[i - 1].proxyIdA == pair.proxyIdA && pairs[i - 1].proxyIdB == pair.proxyIdB)
            continue;
        b2FixtureProxy* proxyA = static_cast<b2FixtureProxy*>(tree.GetUserData(pair.proxyIdA));
        b2FixtureProxy* proxyB = static_cast<b2FixtureProxy*>(tree.GetUserData(pair.proxyIdB));
        if (manager.ShouldCreatePair(proxyA, proxyB))
            candidates.push_back(Candidate{pair.proxyIdA, pair.proxyIdB, proxyA, proxyB});
    }
}

// Turns the candidates into contacts on the calling thread, in one of two ways that both cope with
// a pair found by two jobs.
void b2FindNewContactsTask::CreateContacts()
{
    b2ContactManager& manager = m_world->m_contactManager;
    if (GetWorldStepValues2D().settings.useConsistencySorting)
    {
        // Gathers everything in the first list and sorts by proxy ids, so the order of creation
        // doesn't depend on how the proxies were split among jobs.
        dynamic_array<Candidate>& all = m_candidates[0];
        for (int32 j = 1; j < m_jobCount; ++j)
            for (const Candidate& c : m_candidates[j])
                all.push_back(c);
        SortWhole(all, [](const Candidate& a, const Candidate& b)
                  { return PairLess(a.proxyIdA, a.proxyIdB, b.proxyIdA, b.proxyIdB); });
        for (size_t i = 0; i < all.size(); ++i)
        {
            // Pairs found by different jobs are neighbours after the sort, so the manager need not
            // be asked about them.
            if (i > 0 && all[i - 1].proxyIdA == all[i].proxyIdA && all[i - 1].proxyIdB == all[i].proxyIdB)
                continue;
            manager.CreatePair(all[i].proxyA, all[i].proxyB);
        }
    }
    else
    {
        // Another job's list may have made the same pair already in this walk.
        for (int32 j = 0; j < m_jobCount; ++j)
        {
            const dynamic_array<Candidate>& list = m_candidates[j];
            for (size_t i = 0; i < list.size(); ++i)
            {
                if (i > 0 && list[i - 1].proxyIdA == list[i].proxyIdA && list[i - 1].proxyIdB == list[i].proxyIdB)
                    continue;
                // Lists of different jobs aren't compared, so the manager is asked whether the
                // pair exists by now. With (3,7) in lists 0 and 2, the second one is passed over.
                if (!manager.HasContact(list[i].proxyA, list[i].proxyB))
                    manager.CreatePair(list[i].proxyA, list[i].proxyB);
            }
        }
    }
    // Last, because the moves are now dealt with and would otherwise be queried again the next
    // time.
    manager.m_broadPhase.ClearMoveBuffer();
}

b2ProxyMoveTask::b2ProxyMoveTask(b2World* world, int32 minItemsPerJob, b2Body** bodies, int32 count)
    : b2BodyArrayTask(world, minItemsPerJob, bodies, count)
{
    for (dynamic_array<Move>& list : m_moves)
        list.set_memory_label(kMemTempJobAlloc);
}

// Updates the boxes of one body's fixtures and notes which proxies the tree must move. A body must
// be in one range only, as its fixtures are written here, while the broad phase is just read.
void b2ProxyMoveTask::RecordMoves(int32 job, b2Body* b)
{
    const b2BroadPhase& broadPhase = m_world->m_contactManager.m_broadPhase;
    dynamic_array<Move>& moves = m_moves[job];
    const b2Transform start = b->GetSweepStartTransform();
    // How far the body's origin travelled in the sweep, passed along with the move to the broad
    // phase.
    const b2Vec2 displacement = b->GetTransform().p - start.p;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->m_next)
    {
        f->UpdateProxyBoxes(start, b->GetTransform());
        for (int32 p = 0; p < f->m_proxyCount; ++p)
        {
            b2FixtureProxy* proxy = f->m_proxies + p;
            // Proxies that need no move stay out of the list, which keeps the serial part short.
            if (broadPhase.ProxyNeedsMove(proxy->proxyId, proxy->aabb, displacement))
                moves.push_back(Move{proxy->proxyId, proxy, displacement});
        }
    }
}

// Changes the broad phase, so it runs on the calling thread after the jobs have ended.
void b2ProxyMoveTask::ApplyMoves()
{
    b2BroadPhase& broadPhase = m_world->m_contactManager.m_broadPhase;
    if (GetWorldStepValues2D().settings.useConsistencySorting)
    {
        dynamic_array<Move>& all = m_moves[0];
        for (int32 j = 1; j < m_jobCount; ++j)
            for (const Move& m : m_moves[j])
                all.push_back(m);
        if (all.empty())
            return;
        // Sorting by proxy id makes the order of moves independent of the split into jobs.
        SortWhole(all, [](const Move& a, const Move& b) { return a.proxyId < b.proxyId; });
        for (const Move& m : all)
            broadPhase.MoveProxy(m.proxyId, m.proxy->aabb, m.displacement);
        return;
    }
    for (int32 j = 0; j < m_jobCount; ++j)
        for (const Move& m : m_moves[j])
            broadPhase.MoveProxy(m.proxyId, m.proxy->aabb, m.displacement);
}

b2SynchronizeFixturesTask::b2SynchronizeFixturesTask(b2World* world)
    : b2ProxyMoveTask(world, GetWorldStepValues2D().settings.m_SyncDiscreteFixturesPerJob,
                      world->m_nonStaticBodies.data(), int32(world->m_nonStaticBodies.size()))
{
}

void b2SynchronizeFixturesTask::Execute()
{
    Schedule(true);
    ApplyMoves();
}

// Looks only at bodies that still carry the island flag, so those flags must not be cleared before
// this has run.
void b2SynchronizeFixturesTask::RunRange(int32 job, size_t first, size_t count)
{
    // A first guess of one move per body; bodies with more proxies can make the list grow.
    m_moves[job].reserve(count);
    for (size_t i = first; i < first + count; ++i)
        if (m_items[i]->m_flags & b2Body::e_islandFlag)
            RecordMoves(job, m_items[i]);
}

b2SynchronizeContinuousFixturesTask::b2SynchronizeContinuousFixturesTask(b2World* world, b2Body** bodies, int32 count)
    : b2ProxyMoveTask(world, GetWorldStepValues2D().settings.m_SyncContinuousFixturesPerJob, bodies, count)
{
}

void b2SynchronizeContinuousFixturesTask::Execute()
{
    Schedule(true);
    ApplyMoves();
}

void b2SynchronizeContinuousFixturesTask::RunRange(int32 job, size_t first, size_t count)
{
    m_moves[job].reserve(count);
    for (size_t i = first; i < first + count; ++i)
    {
        b2Body* b = m_items[i];
        // Cleared for all bodies in the range, including those that record no moves, so they can
        // join an island again.
        b->m_flags &= ~b2Body::e_islandFlag;
        if (b->m_type == b2_dynamicBody)
            RecordMoves(job, b);
    }
}

b2SolveContinuousIslandIntegrationPositionsTask::b2SolveContinuousIslandIntegrationPositionsTask(
    b2World* world, b2Body** bodies, b2Position* positions, b2Velocity* velocities, int32 count, float h)
    : b2BodyArrayTask(world, GetWorldStepValues2D().settings.m_IslandSolverBodiesPerJob, bodies, count),
      m_positions(positions), m_velocities(velocities), m_h(h)
{
}

// Positions and velocities run parallel to the bodies: entry i belongs to body i, so ranges never
// overlap in any of the three arrays.
void b2SolveContinuousIslandIntegrationPositionsTask::RunRange(int32, size_t first, size_t count)
{
    b2IntegratePositions(m_positions + first, m_velocities + first, int32(count), m_h);
    // Copy back only after the range is integrated, so the bodies receive the new values.
    for (size_t i = first; i < first + count; ++i)
        b2WriteIslandBody(m_items[i], m_positions[i], m_velocities[i]);
}
b2FindMinimumContactTask::b2FindMinimumContactTask(b2World* world, dynamic_array<b2Contact*>& contacts,
                                                   const b2ImpactInput* inputs)
    : b2ContactArrayTask(world, GetWorldStepValues2D().settings.m_FindNearestContactsPerJob, contacts), m_inputs(inputs)
{
    // Covers all possible jobs, as the number of ranges is not known until Schedule.
    for (int32 j = 0; j < kMaxJobRanges; ++j)
    {
        m_minContact[j] = nullptr;
        // Starting at 1, the end of the step, means a contact has to hit earlier to be chosen.
        m_minAlpha[j] = 1.0f;
    }
}

// Keeps the earliest impact of the range in the job's own slot. Entry i of the inputs describes
// contact i.
void b2FindMinimumContactTask::RunRange(int32 job, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
    {
        const b2ImpactInput& input = m_inputs[i];
        if (input.kind == b2ImpactInput::e_skip)
            continue;
        b2Contact* c = m_items[i];
        // A cached impact is read back from the contact; the others are computed here, which is
        // the costly part worth spreading over jobs.
        const float alpha = input.kind == b2ImpactInput::e_cached ? c->m_toi : b2World::ComputeImpact(c, input);
        // Strictly less, so among equal times the first contact in the range wins.
        if (alpha < m_minAlpha[job])
        {
            m_minContact[job] = c;
            m_minAlpha[job] = alpha;
        }
    }
}

// Call after the jobs are complete. Returns null and a time of 1 if no contact hits before the end
// of the step.
b2Contact* b2FindMinimumContactTask::FindMinimum(float* minAlpha) const
{
    b2Contact* minContact = nullptr;
    *minAlpha = 1.0f;
    for (int32 j = 0; j < m_jobCount; ++j)
    {
        // Ties go to the lower job: with minima of 0.6, 0.4 and 0.4, the contact of job 1 is
        // returned.
        if (m_minContact[j] != nullptr && m_minAlpha[j] < *minAlpha)
        {
            minContact = m_minContact[j];
            *minAlpha = m_minAlpha[j];
        }
    }
    return minContact;
}
} // namespace zorva2d
