#include "External/Box2D/Box2D/Jobs/b2StepTasks.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"

#include "Runtime/Jobs/Internal/JobQueue.h"

namespace zorva2d
{
void b2RangedTask::Schedule(bool wait)
{
    const int32 n = GetItemCount();
    m_jobCount = 0;
    if (n <= 0)
        return;
    m_jobCount = ConfigureJobRanges(m_ranges, size_t(n), size_t(m_minItemsPerJob));
    if (m_jobCount <= 0)
        return;
    if (GetJobQueue() == nullptr)
    {
        RunJob(this, 0);
        return;
    }
    ScheduleJobForEach(m_fence, &b2RangedTask::RunJob, this, unsigned(m_jobCount));
    if (wait)
        Complete();
}

void b2RangedTask::Complete()
{
    if (!m_fence.IsEmpty())
        CompleteFence(m_fence);
    m_fence.Clear();
}

void b2RangedTask::RunJob(void* task, unsigned job)
{
    b2RangedTask* self = static_cast<b2RangedTask*>(task);
    const JobRange& range = self->m_ranges[job];
    self->RunRange(int32(job), range.startIndex, range.count);
}

b2ContactResultTask::b2ContactResultTask(b2World* world, int32 minItemsPerJob, dynamic_array<b2Contact*>& contacts)
    : b2ContactArrayTask(world, minItemsPerJob, contacts)
{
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
        m_bodies[i]->m_force.SetZero();
        m_bodies[i]->m_torque = 0.0f;
    }
}

b2ClearBodyIslandFlagsTask::b2ClearBodyIslandFlagsTask(b2World* world, dynamic_array<b2Body*>& bodies)
    : b2ClearFlagsTask(world, GetWorldStepValues2D().settings.m_ClearFlagsPerJob), m_bodies(bodies.data()),
      m_count(int32(bodies.size()))
{
}

void b2ClearBodyIslandFlagsTask::RunRange(int32, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        m_bodies[i]->m_flags &= ~(b2Body::e_islandFlag | b2Body::e_startAsleepFlag);
}

b2ClearContactIslandFlagsTask::b2ClearContactIslandFlagsTask(b2World* world, dynamic_array<b2Contact*>& contacts)
    : b2ClearFlagsTask(world, GetWorldStepValues2D().settings.m_ClearFlagsPerJob), m_contacts(contacts.data()),
      m_count(int32(contacts.size()))
{
}

void b2ClearContactIslandFlagsTask::RunRange(int32, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        m_contacts[i]->m_flags &= ~b2Contact::e_islandFlag;
}

b2ContactsCollideTask::b2ContactsCollideTask(b2World* world, dynamic_array<b2Contact*>& contacts)
    : b2ContactResultTask(world, GetWorldStepValues2D().settings.m_CollideContactsPerJob, contacts)
{
}

void b2ContactsCollideTask::RunRange(int32 job, size_t first, size_t count)
{
    const b2ContactManager& manager = m_world->m_contactManager;
    b2ContactFilter* filter = manager.m_contactFilter;
    const bool hasListener = manager.m_contactListener != nullptr;
    dynamic_array<b2Contact*>& results = m_results[job];
    results.reserve(count);
    for (size_t i = first; i < first + count; ++i)
    {
        b2Contact* c = m_contacts[i];
        b2Fixture* fixtureA = c->GetFixtureA();
        b2Fixture* fixtureB = c->GetFixtureB();
        b2Body* bodyA = fixtureA->GetBody();
        b2Body* bodyB = fixtureB->GetBody();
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
        if (!bodyA->IsAwakeAndNonStatic() && !bodyB->IsAwakeAndNonStatic())
            continue;
        const int32 proxyIdA = fixtureA->m_proxies[c->GetChildIndexA()].proxyId;
        const int32 proxyIdB = fixtureB->m_proxies[c->GetChildIndexB()].proxyId;
        if (!manager.m_broadPhase.TestOverlap(proxyIdA, proxyIdB))
        {
            c->m_flags |= b2Contact::e_deferredDestroyFlag;
            results.push_back(c);
            continue;
        }
        if (c->UpdateDeferred(hasListener) != 0)
            results.push_back(c);
    }
}

void b2ContactsCollideTask::ApplyDeferred()
{
    b2ContactManager& manager = m_world->m_contactManager;
    for (int32 job = 0; job < m_jobCount; ++job)
    {
        for (b2Contact* c : m_results[job])
        {
            if (c->m_flags & b2Contact::e_deferredDestroyFlag)
            {
                c->m_flags &= ~b2Contact::e_deferredFlags;
                manager.Destroy(c);
            }
            else
                c->ApplyDeferred(manager.m_contactListener);
        }
    }
}

b2UpdateTriggerContactsTask::b2UpdateTriggerContactsTask(b2World* world, dynamic_array<b2Contact*>& contacts)
    : b2ContactResultTask(world, GetWorldStepValues2D().settings.m_UpdateTriggerContactsPerJob, contacts)
{
}

void b2UpdateTriggerContactsTask::RunRange(int32 job, size_t first, size_t count)
{
    dynamic_array<b2Contact*>& results = m_results[job];
    for (size_t i = first; i < first + count; ++i)
    {
        b2Contact* c = m_contacts[i];
        if (!c->IsEnabled())
            continue;
        const b2Fixture* fixtureA = c->GetFixtureA();
        const b2Fixture* fixtureB = c->GetFixtureB();
        if (!fixtureA->IsSensor() && !fixtureB->IsSensor())
            continue;
        if (!fixtureA->GetBody()->IsAwakeAndNonStatic() && !fixtureB->GetBody()->IsAwakeAndNonStatic())
            continue;
        results.push_back(c);
    }
}

void b2UpdateTriggerContactsTask::ApplyUpdates()
{
    b2ContactListener* listener = m_world->m_contactManager.m_contactListener;
    for (int32 job = 0; job < m_jobCount; ++job)
        for (b2Contact* c : m_results[job])
            c->Update(listener);
}
} // namespace zorva2d
