/*
 * Owns the bodies and joints of a 2D physics world and advances them in time. Step refreshes
 * contacts, solves whole islands for the full step, then handles fast impacts one at a time, and
 * last updates sensor contacts; a setting picks serial code or job tasks for these stages. Both
 * paths share the body arrays, the contact manager and the island flags, which must be cleared
 * before a search. While a step holds the lock, creating or destroying bodies and joints is
 * refused. Box queries and ray casts go straight to the broad phase.
 */
#include "External/Box2D/Box2D/Jobs/b2World.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2Island.h"
#include "External/Box2D/Box2D/Jobs/b2IslandDiscreteSolver.h"
#include "External/Box2D/Box2D/Jobs/b2IslandSearch.h"
#include "External/Box2D/Box2D/Jobs/b2Joint.h"
#include "External/Box2D/Box2D/Jobs/b2StepTasks.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <box2d/b2_time_of_impact.h>

#include <new>

namespace zorva2d
{
// Forces are cleared after each step unless e_clearForces is removed. The zero m_inv_dt0 makes the
// first step's dtRatio 0, so warm starting begins from nothing.
b2World::b2World(const b2Vec2& gravity)
    : m_flags(e_clearForces), m_bodyList(nullptr), m_bodyCount(0), m_nonStaticBodies(kMemPhysics2D),
      m_staticBodies(kMemPhysics2D), m_gravity(gravity), m_inv_dt0(0.0f)
{
    m_contactManager.m_allocator = &m_blockAllocator;
    m_nonStaticBodies.reserve(1024);
    m_staticBodies.reserve(16);
}

b2World::~b2World()
{
    // Bodies are freed with the block allocator; only what lives outside it is released one by one.
    for (b2Body* b = m_bodyList; b; b = b->m_next)
    {
        for (b2Fixture* f = b->m_fixtureList; f; f = f->m_next)
        {
            // The broad phase goes away together with the world, so proxies are not taken out of
            // it one by one; the count is zeroed so that the fixture claims none when Destroy
            // runs.
            f->m_proxyCount = 0;
            f->Destroy(&m_blockAllocator);
        }
    }
}

// The index stored in the body lets RemoveFromBodyArray find its slot without a search.
void b2World::AddToBodyArray(b2Body* body, bool staticArray)
{
    dynamic_array<b2Body*>& array = staticArray ? m_staticBodies : m_nonStaticBodies;
    body->m_arrayIndex = int32(array.size());
    array.push_back(body);
}

// Fills the gap with the last element: removing A from [A, B, C] leaves [C, B] with C at index 0.
// The order of the array therefore changes, and with it the order in which Solve visits seeds. The
// flag must name the array the body is really in, or another body's slot is overwritten.
void b2World::RemoveFromBodyArray(b2Body* body, bool staticArray)
{
    dynamic_array<b2Body*>& array = staticArray ? m_staticBodies : m_nonStaticBodies;
    b2Body* last = array.back();
    array[body->m_arrayIndex] = last;
    last->m_arrayIndex = body->m_arrayIndex;
    array.pop_back();
    // Set last, because the body may itself be the last element and has just had its index written
    // above.
    body->m_arrayIndex = -1;
}

// Returns null while the world is locked. The body goes to the head of the list and into the array
// that matches its type.
b2Body* b2World::CreateBody(const b2BodyDef* def)
{
    if (IsLocked())
        return nullptr;
    void* mem = m_blockAllocator.Allocate(sizeof(b2Body));
    b2Body* b = new (mem) b2Body(def, this);
    b->m_prev = nullptr;
    b->m_next = m_bodyList;
    if (m_bodyList)
        m_bodyList->m_prev = b;
    m_bodyList = b;
    ++m_bodyCount;
    AddToBodyArray(b, def->type == b2_staticBody);
    return b;
}

void b2World::DestroyBody(b2Body* b)
{
    if (IsLocked())
        return;
    // Starts again from the list head on each pass, because the owner's callback may destroy
    // joints and leave a saved next pointer dangling.
    while (b->m_jointList != nullptr)
    {
        b2Joint* joint = b->m_jointList->joint;
        if (b2JointOwner* owner = joint->GetUserData())
            owner->OnJointDestroyedWithBody(joint);
        // The owner may have destroyed it already.
        if (b->m_jointList != nullptr && b->m_jointList->joint == joint)
            DestroyJoint(joint);
    }
    b2ContactEdge* ce = b->m_contactList;
    while (ce)
    {
        // Read before Destroy, which takes the contact and its edges away.
        b2ContactEdge* next = ce->next;
        m_contactManager.Destroy(ce->contact);
        ce = next;
    }
    b->m_contactList = nullptr;

    b2Fixture* f = b->m_fixtureList;
    while (f)
    {
        b2Fixture* next = f->m_next;
        // The proxies must leave the broad phase while the fixture still exists, since their user
        // data leads back to it.
        f->DestroyProxies(&m_contactManager.m_broadPhase);
        f->Destroy(&m_blockAllocator);
        f->~b2Fixture();
        m_blockAllocator.Free(f, sizeof(b2Fixture));
        // Keeps the body's list and count valid between fixtures, so the body never points at one
        // already freed.
        b->m_fixtureList = next;
        --b->m_fixtureCount;
        f = next;
    }
    b->m_fixtureList = nullptr;
    b->m_fixtureCount = 0;

    if (b->m_prev)
        b->m_prev->m_next = b->m_next;
    if (b->m_next)
        b->m_next->m_prev = b->m_prev;
    if (b == m_bodyList)
        m_bodyList = b->m_next;

    // Relies on m_type still matching the array the body was put in.
    RemoveFromBodyArray(b, b->m_type == b2_staticBody);
    --m_bodyCount;
    b->~b2Body();
    m_blockAllocator.Free(b, sizeof(b2Body));
}

// Advances the world by dt. With dt of 0 contacts and sensors are still refreshed, but nothing is
// solved and m_inv_dt0 keeps the rate of the last real step.
void b2World::Step(float dt, int32 velocityIterations, int32 positionIterations)
{
    // Fixtures added since the last step have no contacts yet; pairing them before the lock lets
    // this step already collide them.
    if (m_flags & e_newFixture)
    {
        FindNewContacts();
        m_flags &= ~e_newFixture;
    }
    m_flags |= e_locked;

    b2TimeStep step;
    step.dt = dt;
    step.velocityIterations = velocityIterations;
    step.positionIterations = positionIterations;
    step.inv_dt = dt > 0.0f ? 1.0f / dt : 0.0f;
    // Ratio of this step to the previous one, used to rescale stored impulses: after a step of
    // 1/60, a dt of 1/120 gives 60 / 120 = 0.5.
    step.dtRatio = m_inv_dt0 * dt;
    step.warmStarting = true;

    const bool jobs = GetWorldStepValues2D().settings.useMultithreading;
    if (jobs)
        CollideJobs();
    else
    {
        m_contactManager.Collide(m_contactManager.m_contacts);
        m_contactManager.Collide(m_contactManager.m_continuousContacts);
    }

    if (step.dt > 0.0f)
    {
        if (jobs)
        {
            SolveDiscreteJobs(step);
            SolveTOIJobs(step);
        }
        else
        {
            Solve(step);
            SolveTOI(step);
        }
        m_inv_dt0 = step.inv_dt;
    }

    // Comes after both solves so that an applied force acts throughout the step; without the flag
    // it stays and acts again in the next one.
    if ((m_flags & e_clearForces) && jobs)
        ClearForcesJobs();
    else if (m_flags & e_clearForces)
    {
        for (b2Body* body = m_bodyList; body; body = body->GetNext())
        {
            body->m_force.SetZero();
            body->m_torque = 0.0f;
        }
    }

    // Sensors are updated after the solvers have moved the bodies, so they report overlaps at the
    // final poses.
    if (jobs)
        UpdateTriggerContactsJobs();
    else
        UpdateTriggerContacts();
    m_flags &= ~e_locked;
}

// Brings contacts up to date without moving anything. It calls the contact manager directly,
// whatever the multithreading setting, and does nothing during a step.
void b2World::UpdateContacts()
{
    if (IsLocked())
        return;
    m_contactManager.FindNewContacts();
    m_flags &= ~e_newFixture;
    m_contactManager.Collide(m_contactManager.m_contacts);
    m_contactManager.Collide(m_contactManager.m_continuousContacts);
}

void b2World::FindNewContacts()
{
    if (GetWorldStepValues2D().settings.useMultithreading)
        FindNewContactsJobs();
    else
        m_contactManager.FindNewContacts();
}

void b2World::FindNewContactsJobs()
{
    // With no moved proxies there can be no new pairs, so the task is not built.
    if (m_contactManager.m_broadPhase.GetMoveCount() == 0)
        return;
    b2FindNewContactsTask task(this);
    task.Execute();
}

void b2World::SynchronizeFixturesJobs()
{
    if (m_nonStaticBodies.empty())
        return;
    b2SynchronizeFixturesTask task(this);
    task.Execute();
}

// Starts both tasks before waiting for either, so they can overlap. Deferred work is applied only
// after both have completed, and in a fixed order, m_contacts first, as in the serial branch of
// Step.
void b2World::CollideJobs()
{
    b2ContactsCollideTask contacts(this, m_contactManager.m_contacts);
    b2ContactsCollideTask continuous(this, m_contactManager.m_continuousContacts);
    contacts.Execute();
    continuous.Execute();
    contacts.Complete();
    continuous.Complete();
    contacts.ApplyDeferred();
    continuous.ApplyDeferred();
}

// Static bodies are included because the serial loop in Step also resets the whole body list.
void b2World::ClearForcesJobs()
{
    b2ClearBodyForcesTask nonStatic(this, m_nonStaticBodies);
    b2ClearBodyForcesTask statics(this, m_staticBodies);
    nonStatic.Execute();
    statics.Execute();
    nonStatic.Complete();
    statics.Complete();
}

// Follows the same pattern as CollideJobs: the updates are applied on the calling thread once
// neither task is still running.
void b2World::UpdateTriggerContactsJobs()
{
    b2UpdateTriggerContactsTask contacts(this, m_contactManager.m_contacts);
    b2UpdateTriggerContactsTask continuous(this, m_contactManager.m_continuousContacts);
    contacts.Execute();
    continuous.Execute();
    contacts.Complete();
    continuous.Complete();
    contacts.ApplyUpdates();
    continuous.ApplyUpdates();
}

void b2World::UpdateTriggerContacts()
{
    for (b2Contact* c = m_contactManager.m_contactList; c; c = c->GetNext())
        if (b2IsSensorContactToUpdate(c))
            c->Update(m_contactManager.m_contactListener);
}

namespace
{
// Pushes the edge onto the front of the body's joint list. The edge is stored inside the joint, so
// nothing is allocated and the joint must not be freed while linked.
void LinkEdge(b2JointEdge& edge, b2Joint* joint, b2Body* body, b2Body* other)
{
    edge.joint = joint;
    edge.other = other;
    edge.prev = nullptr;
    edge.next = body->m_jointList;
    if (body->m_jointList != nullptr)
        body->m_jointList->prev = &edge;
    body->m_jointList = &edge;
}

void UnlinkEdge(b2JointEdge& edge, b2Body* body)
{
    if (edge.prev != nullptr)
        edge.prev->next = edge.next;
    if (edge.next != nullptr)
        edge.next->prev = edge.prev;
    // An edge at the head has no predecessor to patch, so the list head itself moves on.
    if (&edge == body->m_jointList)
        body->m_jointList = edge.next;
    edge.prev = edge.next = nullptr;
}

// Contacts between the two bodies are filtered again at the next collide: a joint may now keep them apart, or
// no longer.
void FlagContactsBetween(b2Body* bodyA, b2Body* bodyB)
{
    // Walking one body's list is enough, since a contact has an edge in the list of both its
    // bodies. Only the flag is set here; no contact is destroyed.
    for (b2ContactEdge* edge = bodyB->GetContactList(); edge != nullptr; edge = edge->next)
        if (edge->other == bodyA)
            edge->contact->m_flags |= b2Contact::e_filterFlag;
}
} // namespace

// Returns null when the world is locked, a body is missing, both ends name the same body, or
// b2Joint::Create yields nothing. The caller has to check.
b2Joint* b2World::CreateJoint(const b2JointDef* def)
{
    if (IsLocked() || def->bodyA == nullptr || def->bodyB == nullptr || def->bodyA == def->bodyB)
        return nullptr;
    b2Joint* joint = b2Joint::Create(def, &m_blockAllocator);
    if (joint == nullptr)
        return nullptr;
    joint->m_prev = nullptr;
    joint->m_next = m_jointList;
    if (m_jointList != nullptr)
        m_jointList->m_prev = joint;
    m_jointList = joint;
    ++m_jointCount;
    // Each body's list gets its own edge, and that edge names the opposite body, which lets a
    // search cross the joint from either side.
    LinkEdge(joint->m_edgeA, joint, joint->m_bodyA, joint->m_bodyB);
    LinkEdge(joint->m_edgeB, joint, joint->m_bodyB, joint->m_bodyA);
    if (!def->collideConnected)
        FlagContactsBetween(def->bodyA, def->bodyB);
    return joint;
}

void b2World::DestroyJoint(b2Joint* joint)
{
    if (IsLocked() || joint == nullptr)
        return;
    // Copied now because the joint is freed before the contacts are flagged; the body pointers are
    // saved for the same reason.
    const bool collideConnected = joint->m_collideConnected;
    if (joint->m_prev != nullptr)
        joint->m_prev->m_next = joint->m_next;
    if (joint->m_next != nullptr)
        joint->m_next->m_prev = joint->m_prev;
    if (joint == m_jointList)
        m_jointList = joint->m_next;
    b2Body* bodyA = joint->m_bodyA;
    b2Body* bodyB = joint->m_bodyB;
    // Bodies asleep under the joint's support must wake, or they would hang in place once it is
    // gone.
    bodyA->SetAwake(true);
    bodyB->SetAwake(true);
    UnlinkEdge(joint->m_edgeA, bodyA);
    UnlinkEdge(joint->m_edgeB, bodyB);
    b2Joint::Destroy(joint, &m_blockAllocator);
    --m_jointCount;
    if (!collideConnected)
        FlagContactsBetween(bodyA, bodyB);
}

void b2World::ClearIslandFlagsJobs()
{
    b2ClearBodyIslandFlagsTask nonStatic(this, m_nonStaticBodies);
    b2ClearBodyIslandFlagsTask statics(this, m_staticBodies);
    b2ClearContactIslandFlagsTask contacts(this, m_contactManager.m_contacts);
    b2ClearContactIslandFlagsTask continuous(this, m_contactManager.m_continuousContacts);
    nonStatic.Execute();
    statics.Execute();
    contacts.Execute();
    continuous.Execute();
    // The joints are reset on the calling thread while the tasks work on bodies and contacts.
    for (b2Joint* j = m_jointList; j; j = j->m_next)
        j->m_islandFlag = false;
    nonStatic.Complete();
    statics.Complete();
    contacts.Complete();
    continuous.Complete();
}

// Serial solve: clears the flags, grows an island from each eligible seed, solves it, and only
// afterwards moves proxies and looks for new pairs.
void b2World::Solve(const b2TimeStep& step)
{
    for (b2Body* b = m_bodyList; b; b = b->m_next)
        b->m_flags &= ~(b2Body::e_islandFlag | b2Body::e_startAsleepFlag);
    for (b2Contact* c = m_contactManager.m_contactList; c; c = c->m_next)
        c->m_flags &= ~b2Contact::e_islandFlag;
    for (b2Joint* j = m_jointList; j; j = j->m_next)
        j->m_islandFlag = false;

    // Sized for the whole world, so even a single island holding everything fits. The same object
    // is cleared and reused for each seed.
    b2Island island(m_bodyCount, m_contactManager.GetContactCount(), m_jointCount, &m_stackAllocator,
                    m_contactManager.m_contactListener, this);

    b2Body** stack = static_cast<b2Body**>(m_stackAllocator.Allocate(m_bodyCount * int32(sizeof(b2Body*))));
    for (size_t seedIndex = 0; seedIndex < m_nonStaticBodies.size(); ++seedIndex)
    {
        b2Body* seed = m_nonStaticBodies[seedIndex];
        if (!b2IsIslandSeed(seed))
            continue;
        island.Clear();
        b2SearchIsland(seed, stack, island);
        island.CacheIslandIndices();
        island.Solve(step, m_gravity);
        for (int32 i = 0; i < island.m_bodyCount; ++i)
        {
            b2Body* b = island.m_bodies[i];
            // A static body may belong to several islands. Two stacks on one ground body show why:
            // if the flag stayed, the search for the second stack would pass over the ground.
            // Non-static bodies keep theirs and are not searched twice.
            if (b->m_type == b2_staticBody)
                b->m_flags &= ~b2Body::e_islandFlag;
        }
    }
    // Released before the island goes out of scope, because a stack allocator has to be freed in
    // reverse order.
    m_stackAllocator.Free(stack);

    for (size_t i = 0; i < m_nonStaticBodies.size(); ++i)
    {
        b2Body* b = m_nonStaticBodies[i];
        // A body without the flag was in no island and did not move, so its proxies are still
        // right.
        if (b->m_flags & b2Body::e_islandFlag)
            b->SynchronizeFixtures();
    }
    m_contactManager.FindNewContacts();
}

namespace
{
// Builds and starts a solver for each group the search hands over.
struct SolverDispatch final : b2IslandGroupSearch::Dispatcher
{
    SolverDispatch(b2World* w, const b2TimeStep& s) : world(w), step(s) {}
    void Dispatch(const b2IslandGroup& group) override
    {
        // The solver outlives this call; SolveDiscreteJobs completes it and later deletes it with
        // the same memory label.
        b2IslandDiscreteSolver* solver = ZORVA_NEW(b2IslandDiscreteSolver, kMemTempJobAlloc)(world, step, group);
        solver->Schedule(packs);
        solvers.push_back(solver);
    }
    b2World* world;
    b2TimeStep step;
    b2SolverPacks packs{world};
    dynamic_array<b2IslandDiscreteSolver*> solvers{kMemTempJobAlloc};
};
} // namespace

// Job version of Solve. The search hands out groups that start solving while it is still running;
// the results are then gathered on the calling thread.
void b2World::SolveDiscreteJobs(const b2TimeStep& step)
{
    ClearIslandFlagsJobs();
    SolverDispatch dispatch(this, step);
    {
        b2IslandGroupSearch search(this);
        search.Run(dispatch);
        // The shared packs are finished first, then the individual solvers; nothing below may read
        // a solver's results before that.
        dispatch.packs.Complete();
        for (b2IslandDiscreteSolver* solver : dispatch.solvers)
            solver->Complete();
        // A separate loop, because a static body can be shared by several solvers and must not be
        // touched while one of them is still at work.
        for (b2IslandDiscreteSolver* solver : dispatch.solvers)
            solver->PutStaticBodiesToRest();
    }
    b2ContactListener* listener = m_contactManager.m_contactListener;
    for (b2IslandDiscreteSolver* solver : dispatch.solvers)
    {
        // Callbacks run here one solver after another in dispatch order, so the listener is not
        // called from these solvers' jobs at the same time.
        if (listener != nullptr && solver->GetContactCount() > 0)
            solver->ReportPostSolve(listener);
        ZORVA_DELETE(solver, kMemTempJobAlloc);
    }
    SynchronizeFixturesJobs();
    FindNewContactsJobs();
}

void b2World::SynchronizeContinuousFixturesJobs(b2Body** bodies, int32 count)
{
    b2SynchronizeContinuousFixturesTask task(this, bodies, count);
    task.Execute();
    // On the stepping thread: two island bodies may share a contact.
    for (int32 i = 0; i < count; ++i)
    {
        if (bodies[i]->m_type != b2_dynamicBody)
            continue;
        // The body has moved, so impact times cached for its contacts no longer hold and have to
        // be computed again.
        for (b2ContactEdge* ce = bodies[i]->m_contactList; ce; ce = ce->next)
            ce->contact->m_flags &= ~(b2Contact::e_toiFlag | b2Contact::e_islandFlag);
    }
    FindNewContactsJobs();
}

// Decides whether a contact needs an impact time: e_skip leaves it out, e_cached reuses m_toi,
// e_compute means input has been filled. It may advance a body's sweep, so it changes shared state
// and calls must not overlap.
b2ImpactInput::Kind b2World::PrepareImpact(b2Contact* c, b2ImpactInput* input)
{
    constexpr int32 kMaxSubSteps = 8;
    c->m_islandIndexA = -1;
    c->m_islandIndexB = -1;
    // A contact with a count of 8 is still considered; at 9 it is dropped for the step, which
    // bounds the sub-steps one pair can cause.
    if (!c->IsEnabled() || c->m_toiCount > kMaxSubSteps)
        return b2ImpactInput::e_skip;
    if (c->m_flags & b2Contact::e_toiFlag)
        return b2ImpactInput::e_cached;
    b2Fixture* fA = c->GetFixtureA();
    b2Fixture* fB = c->GetFixtureB();
    if (fA->IsSensor() || fB->IsSensor())
        return b2ImpactInput::e_skip;
    b2Body* bA = fA->GetBody();
    b2Body* bB = fB->GetBody();
    if (!bA->IsAwakeAndNonStatic() && !bB->IsAwakeAndNonStatic())
        return b2ImpactInput::e_skip;
    // At least one of the two must be a bullet; other pairs are left to the discrete solve.
    if (!bA->IsBullet() && !bB->IsBullet())
        return b2ImpactInput::e_skip;

    // Both sweeps must start at the same fraction of the step. With A at 0.25 and B at 0.5, A is
    // advanced to 0.5 and alpha0 becomes 0.5.
    float alpha0 = bA->m_sweep.alpha0;
    if (bA->m_sweep.alpha0 < bB->m_sweep.alpha0)
    {
        alpha0 = bB->m_sweep.alpha0;
        bA->m_sweep.Advance(alpha0);
    }
    else if (bB->m_sweep.alpha0 < bA->m_sweep.alpha0)
    {
        alpha0 = bA->m_sweep.alpha0;
        bB->m_sweep.Advance(alpha0);
    }
    input->sweepA = bA->m_sweep;
    input->sweepB = bB->m_sweep;
    input->alpha0 = alpha0;
    return b2ImpactInput::e_compute;
}

// Finds when the two shapes first touch, as a fraction of the whole step, and caches it in the
// contact. The motion comes from the copies in impact, not from the bodies.
float b2World::ComputeImpact(b2Contact* c, const b2ImpactInput& impact)
{
    b2TOIInput input;
    b2SetDistanceProxy(&input.proxyA, c->GetFixtureA()->GetShape(), c->GetChildIndexA());
    b2SetDistanceProxy(&input.proxyB, c->GetFixtureB()->GetShape(), c->GetChildIndexB());
    input.proxyA.m_radius = c->m_radiusA;
    input.proxyB.m_radius = c->m_radiusB;
    input.sweepA = impact.sweepA;
    input.sweepB = impact.sweepB;
    input.tMax = 1.0f;
    b2TOIOutput output;
    b2TimeOfImpact(&output, &input);
    // The result t covers only the part of the step after alpha0: with alpha0 = 0.5 and t = 0.4
    // the impact is at 0.5 + 0.5 * 0.4 = 0.7. Any state but touching counts as 1, no impact.
    const float alpha =
        output.state == b2TOIOutput::e_touching ? b2Min(impact.alpha0 + (1.0f - impact.alpha0) * output.t, 1.0f) : 1.0f;
    c->m_toi = alpha;
    c->m_flags |= b2Contact::e_toiFlag;
    return alpha;
}

b2Contact* b2World::FindEarliestImpactJobs(float* minAlpha)
{
    // The sweep advances depend only on flags and start fractions, never on a time of impact, so the stepping
    // thread makes them first in array order, as the serial search does, and the jobs read private copies.
    dynamic_array<b2ImpactInput> inputs(m_contactManager.m_continuousContacts.size(), kMemTempJobAlloc);
    for (size_t i = 0; i < inputs.size(); ++i)
        inputs[i].kind = PrepareImpact(m_contactManager.m_continuousContacts[i], &inputs[i]);
    // Entry i of inputs belongs to contact i, so the contact array must keep its order until the
    // task has finished.
    b2FindMinimumContactTask task(this, m_contactManager.m_continuousContacts, inputs.data());
    task.Execute();
    return task.FindMinimum(minAlpha);
}

// Repeatedly takes the earliest impact, moves its two bodies there, gathers touching neighbours
// into a small island and solves the rest of the step for it. It stops when no impact is left
// before the end of the step.
void b2World::SolveContinuous(const b2TimeStep& step, bool jobs)
{
    constexpr int32 kMaxIslandBodies = 64;
    constexpr int32 kMaxIslandContacts = 32;
    // Impacts this close to the end are ignored, which also keeps the remaining time, and so the
    // divisor of inv_dt below, above zero.
    constexpr float kLastImpact = 1.0f - 10.0f * b2_epsilon;

    b2Island island(kMaxIslandBodies, kMaxIslandContacts, 0, &m_stackAllocator, m_contactManager.m_contactListener,
                    this);
    dynamic_array<b2Contact*>& contacts = m_contactManager.m_continuousContacts;

    if (jobs)
    {
        b2ClearContinuousBodyIslandFlagsTask nonStatic(this, m_nonStaticBodies);
        b2ClearContinuousBodyIslandFlagsTask statics(this, m_staticBodies);
        b2ClearContinuousContactIslandFlagsTask continuous(this, contacts);
        nonStatic.Execute();
        statics.Execute();
        continuous.Execute();
        nonStatic.Complete();
        statics.Complete();
        continuous.Complete();
    }
    else
    {
        for (b2Body* b = m_bodyList; b; b = b->m_next)
            b2ResetForContinuousSolve(b);
        for (b2Contact* c : contacts)
            b2ResetForContinuousSolve(c);
    }

    while (!contacts.empty())
    {
        b2Contact* minContact = nullptr;
        float minAlpha = 1.0f;
        if (jobs)
            minContact = FindEarliestImpactJobs(&minAlpha);
        else
        {
            for (size_t i = 0; i < contacts.size(); ++i)
            {
                b2Contact* c = contacts[i];
                b2ImpactInput input;
                const b2ImpactInput::Kind kind = PrepareImpact(c, &input);
                if (kind == b2ImpactInput::e_skip)
                    continue;
                const float alpha = kind == b2ImpactInput::e_cached ? c->m_toi : ComputeImpact(c, input);
                // Strictly smaller: of equal times the first in the array wins.
                if (alpha < minAlpha)
                {
                    minContact = c;
                    minAlpha = alpha;
                }
            }
        }

        if (minContact == nullptr || minAlpha > kLastImpact)
            break;

        b2Fixture* fA = minContact->GetFixtureA();
        b2Fixture* fB = minContact->GetFixtureB();
        b2Body* bA = fA->GetBody();
        b2Body* bB = fB->GetBody();
        // Kept so the bodies can be put back if the contact turns out not to touch at that time.
        const b2Sweep backup1 = bA->m_sweep;
        const b2Sweep backup2 = bB->m_sweep;
        bA->Advance(minAlpha);
        bB->Advance(minAlpha);

        minContact->Update(m_contactManager.m_contactListener);
        // The cached time has been used up, and the count brings the contact nearer to the limit
        // in PrepareImpact.
        minContact->m_flags &= ~b2Contact::e_toiFlag;
        ++minContact->m_toiCount;
        if (!minContact->IsEnabled() || !minContact->IsTouching())
        {
            // Disabled so that PrepareImpact skips it; otherwise the next pass would find the same
            // impact again. The transforms must be rebuilt after the sweeps are restored.
            minContact->SetEnabled(false);
            bA->m_sweep = backup1;
            bB->m_sweep = backup2;
            bA->SynchronizeTransform();
            bB->SynchronizeTransform();
            continue;
        }

        bA->SetAwake(true);
        bB->SetAwake(true);

        island.Clear();
        // These two go in first, which gives them the indices 0 and 1 that SolveTOI is called
        // with.
        island.Add(bA);
        island.Add(bB);
        island.Add(minContact);
        bA->m_flags |= b2Body::e_islandFlag;
        bB->m_flags |= b2Body::e_islandFlag;
        minContact->m_flags |= b2Contact::e_islandFlag;

        b2Body* bodies[2] = {bA, bB};
        for (b2Body* body : bodies)
        {
            // Neighbours are gathered only through dynamic bodies, and only one contact away from
            // the impact pair.
            if (body->m_type != b2_dynamicBody)
                continue;
            for (b2ContactEdge* ce = body->m_contactList; ce; ce = ce->next)
            {
                // When the island is full, the body's remaining contacts are left out of this
                // sub-step.
                if (island.m_bodyCount == island.m_bodyCapacity || island.m_contactCount == island.m_contactCapacity)
                    break;
                b2Contact* contact = ce->contact;
                if (contact->m_flags & b2Contact::e_islandFlag)
                    continue;
                b2Body* other = ce->other;
                // Two dynamic bodies are joined only if one is a bullet, which keeps the island
                // from spreading through a pile.
                if (other->m_type == b2_dynamicBody && !body->IsBullet() && !other->IsBullet())
                    continue;
                if (contact->m_fixtureA->m_isSensor || contact->m_fixtureB->m_isSensor)
                    continue;

                const b2Sweep backup = other->m_sweep;
                // A body already in the island stands at minAlpha, so only newcomers are advanced.
                if ((other->m_flags & b2Body::e_islandFlag) == 0)
                    other->Advance(minAlpha);
                contact->Update(m_contactManager.m_contactListener);
                if (!contact->IsEnabled() || !contact->IsTouching())
                {
                    other->m_sweep = backup;
                    other->SynchronizeTransform();
                    continue;
                }
                contact->m_flags |= b2Contact::e_islandFlag;
                island.Add(contact);
                // The contact is wanted even between bodies already present, but a body may be
                // added only once.
                if (other->m_flags & b2Body::e_islandFlag)
                    continue;
                other->m_flags |= b2Body::e_islandFlag;
                if (other->m_type != b2_staticBody)
                    other->SetAwake(true);
                island.Add(other);
            }
        }

        b2TimeStep subStep;
        // Only the time after the impact is left: at minAlpha = 0.75 and dt = 1/60 that is 1/240,
        // so inv_dt is 240.
        subStep.dt = (1.0f - minAlpha) * step.dt;
        subStep.inv_dt = 1.0f / subStep.dt;
        subStep.dtRatio = 1.0f;
        subStep.positionIterations = 20;
        subStep.velocityIterations = step.velocityIterations;
        // The stored impulses belong to the full step, not to this fraction of it, so they are not
        // used as a starting guess.
        subStep.warmStarting = false;

        // The impact bodies are the island's first two.
        island.CacheIslandIndices();
        island.SolveTOI(subStep, 0, 1);

        if (jobs)
        {
            SynchronizeContinuousFixturesJobs(island.m_bodies, island.m_bodyCount);
            continue;
        }
        for (int32 i = 0; i < island.m_bodyCount; ++i)
        {
            b2Body* body = island.m_bodies[i];
            // Cleared on static bodies too, so that a later impact in the same step can gather
            // them again.
            body->m_flags &= ~b2Body::e_islandFlag;
            if (body->m_type != b2_dynamicBody)
                continue;
            body->SynchronizeFixtures();
            for (b2ContactEdge* ce = body->m_contactList; ce; ce = ce->next)
                ce->contact->m_flags &= ~(b2Contact::e_toiFlag | b2Contact::e_islandFlag);
        }
        // The moved bodies may have met new ones; pairs found here are seen by the next pass of
        // the loop.
        m_contactManager.FindNewContacts();
    }
}

namespace
{
struct WorldQueryWrapper
{
    bool QueryCallback(int32 proxyId)
    {
        b2FixtureProxy* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        // The return value goes back to the broad phase, where false ends the query. A fixture
        // with several child shapes can be reported once for each proxy.
        return callback->ReportFixture(proxy->fixture);
    }
    const b2BroadPhase* broadPhase;
    b2QueryCallback* callback;
};

// Hands over the proxy itself, so the callback can also tell which child of the fixture was found.
struct WorldQueryProxyWrapper
{
    bool QueryCallback(int32 proxyId)
    {
        return callback->ReportProxy(static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId)));
    }
    const b2BroadPhase* broadPhase;
    b2QueryProxyCallback* callback;
};

struct WorldRayCastWrapper
{
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId)
    {
        b2FixtureProxy* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2Fixture* fixture = proxy->fixture;
        b2RayCastOutput output;
        if (fixture->RayCast(&output, input, proxy->childIndex))
        {
            const float fraction = output.fraction;
            // Interpolates along the original segment: from (0, 0) to (10, 0) a fraction of 0.3
            // gives (3, 0).
            const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
            return callback->ReportFixture(fixture, point, output.normal, fraction);
        }
        // On a miss the ray keeps its present length, while on a hit the callback's value decides
        // how far the search goes on.
        return input.maxFraction;
    }
    const b2BroadPhase* broadPhase;
    b2RayCastCallback* callback;
};
} // namespace

// Matches bounding boxes held by the broad phase, not exact shapes, so a reported fixture may not
// really overlap aabb.
void b2World::QueryAABB(b2QueryCallback* callback, const b2AABB& aabb) const
{
    WorldQueryWrapper wrapper{&m_contactManager.m_broadPhase, callback};
    m_contactManager.m_broadPhase.Query(&wrapper, aabb);
}

void b2World::QueryProxyAABB(b2QueryProxyCallback* callback, const b2AABB& aabb) const
{
    WorldQueryProxyWrapper wrapper{&m_contactManager.m_broadPhase, callback};
    m_contactManager.m_broadPhase.Query(&wrapper, aabb);
}

void b2World::RayCast(b2RayCastCallback* callback, const b2Vec2& point1, const b2Vec2& point2) const
{
    WorldRayCastWrapper wrapper{&m_contactManager.m_broadPhase, callback};
    b2RayCastInput input;
    // The ray ends at point2: fractions run from 0 at point1 to 1 there.
    input.maxFraction = 1.0f;
    input.p1 = point1;
    input.p2 = point2;
    m_contactManager.m_broadPhase.RayCast(&wrapper, input);
}
} // namespace zorva2d
