/*
 * Keeps a body's flags, pose, motion, mass and fixtures consistent as callers change them. The
 * transform m_xf and the sweep describe one pose, so code that moves the body or its centre of
 * mass writes both ends of the sweep too. ResetMassData serves fixture, type and rotation changes
 * and needs the type, flags and fixture list to be up to date first. Pushes pass through
 * AcceptsPush. Fixture changes, SetType and SetTransform do nothing while the world is locked.
 */
#include "External/Box2D/Box2D/Jobs/b2Body.h"

#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2Joint.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"

#include <algorithm>
#include <new>

namespace zorva2d
{
// Both ends of the sweep start at the defined pose, so the body has no travel behind it. A body
// defined as not awake also gets the start-asleep flag. Dynamic bodies begin with mass 1 so that
// impulses work before any fixture sets the mass; other types get zero inverse mass.
b2Body::b2Body(const b2BodyDef* def, b2World* world)
{
    m_flags = 0;
    if (def->bullet)
        m_flags |= e_bulletFlag;
    if (def->fixedRotation)
        m_flags |= e_fixedRotationFlag;
    if (def->allowSleep)
        m_flags |= e_autoSleepFlag;
    if (def->awake)
        m_flags |= e_awakeFlag;
    else
        m_flags |= e_startAsleepFlag;
    if (def->active)
        m_flags |= e_activeFlag;

    m_world = world;
    m_xf.p = def->position;
    m_xf.q.Set(def->angle);
    m_sweep.localCenter.SetZero();
    m_sweep.c0 = m_xf.p;
    m_sweep.c = m_xf.p;
    m_sweep.a0 = def->angle;
    m_sweep.a = def->angle;
    m_sweep.alpha0 = 0.0f;
    m_islandIndex = -1;
    m_arrayIndex = -1;
    m_prev = nullptr;
    m_next = nullptr;
    m_linearVelocity = def->linearVelocity;
    m_angularVelocity = def->angularVelocity;
    m_linearDamping = def->linearDamping;
    m_angularDamping = def->angularDamping;
    m_gravityScale = def->gravityScale;
    m_force.SetZero();
    m_torque = 0.0f;
    m_sleepTime = 0.0f;
    m_type = def->type;
    m_mass = m_type == b2_dynamicBody ? 1.0f : 0.0f;
    m_invMass = m_mass;
    m_I = 0.0f;
    m_invI = 0.0f;
    m_userData = def->userData;
    m_fixtureList = nullptr;
    m_fixtureCount = 0;
    m_contactList = nullptr;
}

// Returns null while the world is locked. The new fixture goes to the head of the list, and must
// be linked before ResetMassData, which walks that list. A fixture of zero density adds no mass
// and skips the reset.
b2Fixture* b2Body::CreateFixture(const b2FixtureDef* def, bool resetMass)
{
    if (m_world->IsLocked())
        return nullptr;
    b2BlockAllocator* allocator = &m_world->m_blockAllocator;
    void* memory = allocator->Allocate(sizeof(b2Fixture));
    b2Fixture* fixture = new (memory) b2Fixture;
    fixture->Create(allocator, this, def);
    if (m_flags & e_activeFlag)
        fixture->CreateProxies(&m_world->m_contactManager.m_broadPhase, m_xf);
    fixture->m_next = m_fixtureList;
    m_fixtureList = fixture;
    ++m_fixtureCount;
    fixture->m_body = this;
    if (resetMass && fixture->m_density > 0.0f)
        ResetMassData();
    m_world->m_flags |= b2World::e_newFixture;
    return fixture;
}

void b2Body::DestroyFixture(b2Fixture* fixture, bool resetMass)
{
    if (fixture == nullptr || m_world->IsLocked())
        return;
    b2Fixture** node = &m_fixtureList;
    while (*node != nullptr)
    {
        if (*node == fixture)
        {
            *node = fixture->m_next;
            break;
        }
        node = &(*node)->m_next;
    }

    // Contacts go while the fixture is still intact, since they refer to it. The next edge is read
    // first because destroying the contact can take the current edge with it.
    b2ContactEdge* edge = m_contactList;
    while (edge)
    {
        b2Contact* c = edge->contact;
        edge = edge->next;
        if (c->GetFixtureA() == fixture || c->GetFixtureB() == fixture)
            m_world->m_contactManager.Destroy(c);
    }

    b2BlockAllocator* allocator = &m_world->m_blockAllocator;
    if (m_flags & e_activeFlag)
        fixture->DestroyProxies(&m_world->m_contactManager.m_broadPhase);
    fixture->m_body = nullptr;
    fixture->m_next = nullptr;
    fixture->Destroy(allocator);
    // Placement new built the fixture, so its destructor is called by hand and the memory is
    // returned with the size it was allocated with.
    fixture->~b2Fixture();
    allocator->Free(fixture, sizeof(b2Fixture));
    --m_fixtureCount;
    if (resetMass)
        ResetMassData();
}

// Sums the fixtures, then lets the owner override mass, inertia and centre. Static and kinematic
// bodies stop early with zero mass and never reach the owner. Masses of 2 at (1, 0) and 6 at (5,
// 0) give mass 8 and centre (4, 0).
void b2Body::ResetMassData()
{
    m_mass = 0.0f;
    m_invMass = 0.0f;
    m_I = 0.0f;
    m_invI = 0.0f;
    m_sweep.localCenter.SetZero();

    if (m_type == b2_staticBody || m_type == b2_kinematicBody)
    {
        m_sweep.c0 = m_xf.p;
        m_sweep.c = m_xf.p;
        m_sweep.a0 = m_sweep.a;
        return;
    }

    b2Vec2 localCenter = b2Vec2_zero;
    float computedMass = 0.0f;
    float inertia = 0.0f;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
    {
        if (f->m_density == 0.0f || f->m_isSensor)
            continue;
        f->m_massData = b2ComputeMassData(f->m_shape, f->m_density);
        computedMass += f->m_massData.mass;
        localCenter += f->m_massData.mass * f->m_massData.center;
        inertia += f->m_massData.I;
    }
    if (computedMass > 0.0f)
        localCenter *= 1.0f / computedMass;
    else
        computedMass = 1.0f;

    b2BodyOwner* owner = m_userData;
    if (owner && owner->UsesAutoMass())
    {
        computedMass = b2Clamp(computedMass, 0.0001f, 1000000.0f);
        owner->SetMassFromBody(computedMass);
    }
    // The owner's mass overrides the fixtures' unless it is the automatic one just written.
    const float ownerMass = owner ? owner->GetMass() : computedMass;

    if (m_flags & e_fixedRotationFlag)
    {
        m_mass = ownerMass;
        m_invMass = 1.0f / m_mass;
        m_I = 0.0f;
        m_invI = 0.0f;
    }
    else
    {
        if (inertia > 0.0f)
        {
            // Fixture inertia is about the body origin; the parallel axis theorem moves it to the
            // centre of mass, and it is then scaled to the owner's mass. Inertia 170 with mass 8
            // at (4, 0) gives 170 - 8 * 16 = 42, and an owner mass of 16 doubles that to 84. The
            // floor keeps rounding from leaving zero or less for the division below.
            const float centred = std::max(inertia - computedMass * b2Dot(localCenter, localCenter), 1.1920929e-7f);
            m_I = owner && owner->HasExplicitInertia() ? owner->GetExplicitInertia()
                                                        : centred * ownerMass / computedMass;
        }
        else
            m_I = owner && owner->HasExplicitInertia() ? owner->GetExplicitInertia() : 1.0f;
        m_mass = ownerMass;
        m_invI = 1.0f / m_I;
        m_invMass = 1.0f / m_mass;
    }

    if (owner && owner->HasExplicitCenterOfMass())
        localCenter = owner->GetExplicitCenterOfMass();

    // The linear velocity is that of the centre of mass, so it must change when the centre moves
    // or the body's motion would jump. At 2 radians per second, a centre shifted by (1, 0) gains
    // (0, 2).
    const b2Vec2 oldCenter = m_sweep.c;
    m_sweep.localCenter = localCenter;
    m_sweep.c0 = m_sweep.c = b2Mul(m_xf, m_sweep.localCenter);
    m_linearVelocity += b2Cross(m_angularVelocity, m_sweep.c - oldCenter);

    if (owner)
        owner->OnMassDataChanged(this);
}

// Static bodies are kept in a separate array, so only a change from or to static moves the body
// between arrays. The new type must be stored before ResetMassData, which branches on it.
void b2Body::SetType(b2BodyType type)
{
    if (m_world->IsLocked() || m_type == type)
        return;
    if (m_type == b2_staticBody)
    {
        m_world->RemoveFromBodyArray(this, true);
        m_world->AddToBodyArray(this, false);
    }
    m_type = type;
    ResetMassData();
    if (m_type == b2_staticBody)
    {
        m_linearVelocity.SetZero();
        m_angularVelocity = 0.0f;
        m_sweep.a0 = m_sweep.a;
        m_sweep.c0 = m_sweep.c;
        SynchronizeFixtures();
        m_world->RemoveFromBodyArray(this, false);
        m_world->AddToBodyArray(this, true);
    }
    SetAwake(true);
    m_force.SetZero();
    m_torque = 0.0f;

    // The old contacts were made under the old type. Touching the proxies has the next pair update
    // search for them again although nothing moved.
    DestroyContacts();
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
        for (int32 i = 0; i < f->m_proxyCount; ++i)
            broadPhase->TouchProxy(f->m_proxies[i].proxyId);
}

void b2Body::DestroyContacts()
{
    b2ContactEdge* edge = m_contactList;
    while (edge)
    {
        b2ContactEdge* next = edge->next;
        m_world->m_contactManager.Destroy(edge->contact);
        edge = next;
    }
    m_contactList = nullptr;
}

// Places the body without travel: both ends of the sweep take the new pose. The transform is
// written first because the new world centre is computed from it.
void b2Body::SetTransform(const b2Vec2& position, float angle)
{
    if (m_world->IsLocked())
        return;
    m_xf.q.Set(angle);
    m_xf.p = position;
    m_sweep.c = b2Mul(m_xf, m_sweep.localCenter);
    m_sweep.a = angle;
    m_sweep.c0 = m_sweep.c;
    m_sweep.a0 = angle;
    // The moved proxies wait in the move buffer for the next step's search.
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
        f->Synchronize(broadPhase, m_xf, m_xf);
}

void b2Body::SynchronizeFixtures()
{
    const b2Transform xf1 = GetSweepStartTransform();
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
        f->Synchronize(broadPhase, xf1, m_xf);
}

bool b2Body::ShouldCollide(const b2Body* other) const
{
    if (m_type == b2_staticBody && other->m_type == b2_staticBody)
        return false;
    // One joint that forbids collision is enough, even if another joint between the same bodies
    // allows it.
    for (const b2JointEdge* edge = m_jointList; edge != nullptr; edge = edge->next)
        if (edge->other == other && !edge->joint->m_collideConnected)
            return false;
    return true;
}

// Pending force and torque are dropped too, so they cannot act when the body wakes later.
void b2Body::PutToRest()
{
    m_flags &= ~e_awakeFlag;
    m_sleepTime = 0.0f;
    m_linearVelocity.SetZero();
    m_angularVelocity = 0.0f;
    m_force.SetZero();
    m_torque = 0.0f;
}

void b2Body::SetAwake(bool flag)
{
    if (flag && m_type != b2_staticBody)
    {
        m_flags |= e_awakeFlag;
        m_sleepTime = 0.0f;
    }
    else
        PutToRest();
}

void b2Body::SetStartAsleep(bool flag)
{
    if (flag)
        m_flags |= e_startAsleepFlag;
    else
        m_flags &= ~e_startAsleepFlag;
}

void b2Body::SetBullet(bool flag)
{
    if (flag)
        m_flags |= e_bulletFlag;
    else
        m_flags &= ~e_bulletFlag;
}

void b2Body::SetSleepingAllowed(bool flag)
{
    if (flag)
        m_flags |= e_autoSleepFlag;
    else
    {
        m_flags &= ~e_autoSleepFlag;
        SetAwake(true);
    }
}

void b2Body::SetActive(bool flag)
{
    if (flag == IsActive())
        return;
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    if (flag)
    {
        m_flags |= e_activeFlag;
        for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
            f->CreateProxies(broadPhase, m_xf);
    }
    else
    {
        // An inactive body keeps its fixtures but not their proxies, so it can form no new pairs;
        // the contacts it already has must be destroyed separately.
        m_flags &= ~e_activeFlag;
        for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
            f->DestroyProxies(broadPhase);
        DestroyContacts();
    }
}

void b2Body::SetFixedRotation(bool flag)
{
    if (flag == IsFixedRotation())
        return;
    if (flag)
        m_flags |= e_fixedRotationFlag;
    else
        m_flags &= ~e_fixedRotationFlag;
    // Cleared before ResetMassData, so the velocity correction there adds nothing if the centre
    // moves.
    m_angularVelocity = 0.0f;
    ResetMassData();
}

void b2Body::SetLinearVelocity(const b2Vec2& v)
{
    if (m_type == b2_staticBody)
        return;
    if (b2Dot(v, v) > 0.0f)
        SetAwake(true);
    m_linearVelocity = v;
}

void b2Body::SetAngularVelocity(float w)
{
    if (m_type == b2_staticBody)
        return;
    if (w * w > 0.0f)
        SetAwake(true);
    m_angularVelocity = w;
}

// With wake false a sleeping body refuses the push, and the callers drop it rather than store it.
bool b2Body::AcceptsPush(bool wake)
{
    if (m_type != b2_dynamicBody)
        return false;
    if (wake && !IsAwake())
        SetAwake(true);
    return IsAwake();
}

void b2Body::ApplyForce(const b2Vec2& force, const b2Vec2& point, bool wake)
{
    if (AcceptsPush(wake))
    {
        m_force += force;
        // The lever arm starts at the centre of mass, not the body origin: force (0, 10) applied 2
        // to its right adds torque 20.
        m_torque += b2Cross(point - m_sweep.c, force);
    }
}

void b2Body::ApplyForceToCenter(const b2Vec2& force, bool wake)
{
    if (AcceptsPush(wake))
        m_force += force;
}

void b2Body::ApplyTorque(float torque, bool wake)
{
    if (AcceptsPush(wake))
        m_torque += torque;
}

void b2Body::ApplyLinearImpulse(const b2Vec2& impulse, const b2Vec2& point, bool wake)
{
    if (AcceptsPush(wake))
    {
        // An impulse changes the velocity at once, while a force only adds to m_force. With fixed
        // rotation m_invI is zero, so the angular part vanishes.
        m_linearVelocity += m_invMass * impulse;
        m_angularVelocity += m_invI * b2Cross(point - m_sweep.c, impulse);
    }
}

void b2Body::ApplyAngularImpulse(float impulse, bool wake)
{
    if (AcceptsPush(wake))
        m_angularVelocity += m_invI * impulse;
}
} // namespace zorva2d
