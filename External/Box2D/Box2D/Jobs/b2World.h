#pragma once
// The engine's 2D world: bodies in two arrays by type, contacts in two arrays by kind, joints, and the step
// (new contacts, collide, discrete island solve over contacts and joints, continuous solve for bullet contacts, forces,
// sensor contacts). Structural calls are ignored while it steps.

#include "External/Box2D/Box2D/Jobs/b2ContactManager.h"
#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <box2d/b2_block_allocator.h>
#include <box2d/b2_stack_allocator.h>

namespace zorva2d
{
class b2Joint;

// What one contact's time of impact is computed from: the two sweeps brought to a common start fraction.
struct b2ImpactInput
{
    enum Kind : int32
    {
        e_skip,
        e_cached,
        e_compute
    };
    b2Sweep sweepA;
    b2Sweep sweepB;
    float alpha0;
    Kind kind;
};
struct b2JointDef;

class b2World
{
public:
    enum : uint32_t
    {
        e_newFixture = 0x1,
        e_locked = 0x2,
        e_clearForces = 0x4
    };

    explicit b2World(const b2Vec2& gravity);
    ~b2World();
    b2World(const b2World&) = delete;
    b2World& operator=(const b2World&) = delete;

    void SetContactFilter(b2ContactFilter* filter) { m_contactManager.m_contactFilter = filter; }
    void SetContactListener(b2ContactListener* listener) { m_contactManager.m_contactListener = listener; }

    b2Body* CreateBody(const b2BodyDef* def);
    // Destroys the body's joints first, telling each joint's owner.
    void DestroyBody(b2Body* body);
    // Null while the world steps or for a kind the world does not make.
    b2Joint* CreateJoint(const b2JointDef* def);
    void DestroyJoint(b2Joint* joint);

    void Step(float timeStep, int32 velocityIterations, int32 positionIterations);
    // The contacts as a step would start from: new pairs found, every contact's touching and manifold
    // refreshed; nothing moves. Nothing while the world steps.
    void UpdateContacts();

    void QueryAABB(b2QueryCallback* callback, const b2AABB& aabb) const;
    void QueryProxyAABB(b2QueryProxyCallback* callback, const b2AABB& aabb) const;
    void RayCast(b2RayCastCallback* callback, const b2Vec2& point1, const b2Vec2& point2) const;

    b2Body* GetBodyList() { return m_bodyList; }
    int32 GetBodyCount() const { return m_bodyCount; }
    b2Joint* GetJointList() { return m_jointList; }
    int32 GetJointCount() const { return m_jointCount; }
    int32 GetContactCount() const { return m_contactManager.GetContactCount(); }
    b2Contact* GetContactList() { return m_contactManager.m_contactList; }
    int32 GetProxyCount() const { return m_contactManager.m_broadPhase.GetProxyCount(); }
    void SetGravity(const b2Vec2& gravity) { m_gravity = gravity; }
    const b2Vec2& GetGravity() const { return m_gravity; }
    bool IsLocked() const { return (m_flags & e_locked) != 0; }
    void SetAutoClearForces(bool flag)
    {
        if (flag)
            m_flags |= e_clearForces;
        else
            m_flags &= ~e_clearForces;
    }
    float GetPreviousInverseTimeStep() const { return m_inv_dt0; }

    b2BlockAllocator m_blockAllocator;
    b2StackAllocator m_stackAllocator;
    uint32_t m_flags;
    b2ContactManager m_contactManager;
    b2Body* m_bodyList;
    int32 m_bodyCount;
    b2Joint* m_jointList = nullptr;
    int32 m_jointCount = 0;
    dynamic_array<b2Body*> m_nonStaticBodies;
    dynamic_array<b2Body*> m_staticBodies;
    b2Vec2 m_gravity;
    float m_inv_dt0;

    // Array bookkeeping of body types (the body's m_arrayIndex is its position).
    void AddToBodyArray(b2Body* body, bool staticArray);
    void RemoveFromBodyArray(b2Body* body, bool staticArray);

    // Island flags of bodies, contacts and joints cleared as jobs before the job-form discrete solve.
    void ClearIslandFlagsJobs();

private:
    void Solve(const b2TimeStep& step);
    void SolveDiscreteJobs(const b2TimeStep& step);
    void SolveTOI(const b2TimeStep& step) { SolveContinuous(step, false); }
    void SolveTOIJobs(const b2TimeStep& step) { SolveContinuous(step, true); }
    // The continuous solve in its serial or job form; the two differ only in the phases named there.
    void SolveContinuous(const b2TimeStep& step, bool jobs);
    void SynchronizeContinuousFixturesJobs(b2Body** bodies, int32 count);
    void UpdateTriggerContacts();
    // Step 1 of one contact's time-of-impact test: the checks and the sweep advance.
    b2ImpactInput::Kind PrepareImpact(b2Contact* contact, b2ImpactInput* input);
    b2Contact* FindEarliestImpactJobs(float* minAlpha);

public:
    // The time of impact from the prepared sweeps, cached in the contact; writes only the contact.
    static float ComputeImpact(b2Contact* contact, const b2ImpactInput& input);

private:
    // The job forms of the step's phases, used with "useMultithreading".
    void CollideJobs();
    // The search for new contacts in the form the settings choose.
    void FindNewContacts();
    void FindNewContactsJobs();
    void SynchronizeFixturesJobs();
    void ClearForcesJobs();
    void UpdateTriggerContactsJobs();
};
} // namespace zorva2d
