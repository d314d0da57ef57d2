#pragma once
// A contact between two fixture children: its manifold with the radii it was built with, the old manifold of
// the last update, the cached island indices of the solvers and its place in the contact manager's arrays.
// Contacts are made by the factory from the two shape types.

#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"
#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

#include <box2d/b2_collision.h>

class b2BlockAllocator;

namespace zorva2d
{
struct b2ContactEdge
{
    b2Body* other;
    b2Contact* contact;
    b2ContactEdge* prev;
    b2ContactEdge* next;
};

typedef void (*b2ContactEvaluateFcn)(b2Manifold* manifold, const b2Shape* shapeA, int32 childA,
                                     const b2Transform& xfA, const b2Shape* shapeB, int32 childB,
                                     const b2Transform& xfB);

class b2Contact
{
public:
    enum : uint32_t
    {
        e_islandFlag = 0x1,
        e_touchingFlag = 0x2,
        e_enabledFlag = 0x4,
        e_filterFlag = 0x8,
        e_toiFlag = 0x20,
        e_keepDisabledFlag = 0x40,
        e_continuousFlag = 0x80,
        // What a collide job leaves for the stepping thread to do.
        e_deferredDestroyFlag = 0x10000,
        e_deferredWakeFlag = 0x20000,
        e_deferredBeginFlag = 0x40000,
        e_deferredPreSolveFlag = 0x80000,
        e_deferredEndFlag = 0x100000,
        e_deferredFlags = 0x1F0000
    };

    // The factory: null for shape-type pairs without a contact type.
    static b2Contact* Create(b2Fixture* fixtureA, int32 indexA, b2Fixture* fixtureB, int32 indexB,
                             b2BlockAllocator* allocator);
    static void Destroy(b2Contact* contact, b2BlockAllocator* allocator);
    static bool HasContactType(b2Shape::Type typeA, b2Shape::Type typeB);

    b2Manifold* GetManifold() { return &m_manifold; }
    const b2Manifold* GetManifold() const { return &m_manifold; }
    void GetWorldManifold(b2WorldManifold* worldManifold) const;
    bool IsTouching() const { return (m_flags & e_touchingFlag) != 0; }
    void SetEnabled(bool flag)
    {
        if (flag)
            m_flags |= e_enabledFlag;
        else
            m_flags &= ~e_enabledFlag;
    }
    bool IsEnabled() const { return (m_flags & e_enabledFlag) != 0; }
    void SetKeepDisabled(bool flag)
    {
        if (flag)
            m_flags |= e_keepDisabledFlag;
        else
            m_flags &= ~e_keepDisabledFlag;
    }
    bool IsContinuous() const { return (m_flags & e_continuousFlag) != 0; }
    b2Contact* GetNext() { return m_next; }
    b2Fixture* GetFixtureA() { return m_fixtureA; }
    const b2Fixture* GetFixtureA() const { return m_fixtureA; }
    int32 GetChildIndexA() const { return m_indexA; }
    b2Fixture* GetFixtureB() { return m_fixtureB; }
    const b2Fixture* GetFixtureB() const { return m_fixtureB; }
    int32 GetChildIndexB() const { return m_indexB; }
    void FlagForFiltering() { m_flags |= e_filterFlag; }
    float GetFriction() const { return m_friction; }
    void SetFriction(float friction) { m_friction = friction; }
    float GetRestitution() const { return m_restitution; }
    void SetRestitution(float restitution) { m_restitution = restitution; }
    float GetTangentSpeed() const { return m_tangentSpeed; }
    void SetTangentSpeed(float speed) { m_tangentSpeed = speed; }
    int32 GetArrayIndex() const { return m_arrayIndex; }

    // The manifold at the given transforms.
    void Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) const;
    // The immediate update: manifold or overlap at the bodies' poses, wakes and listener calls.
    void Update(b2ContactListener* listener);
    // The update without its effects: sets and returns the deferred wake and, with a listener, the deferred
    // Begin, PreSolve and End flags. Touches only this contact, so a job may run it.
    uint32_t UpdateDeferred(bool hasListener);
    // Carries out the deferred wake and listener calls, then clears the deferred flags.
    void ApplyDeferred(b2ContactListener* listener);

    uint32_t m_flags;
    b2Contact* m_prev;
    b2Contact* m_next;
    b2ContactEdge m_nodeA;
    b2ContactEdge m_nodeB;
    b2Fixture* m_fixtureA;
    b2Fixture* m_fixtureB;
    int32 m_indexA;
    int32 m_indexB;
    int32 m_islandIndexA;
    int32 m_islandIndexB;
    b2Manifold m_manifold;
    float m_radiusA;
    float m_radiusB;
    b2Manifold m_oldManifold;
    float m_oldRadiusA;
    float m_oldRadiusB;
    int32 m_toiCount;
    float m_toi;
    float m_friction;
    float m_restitution;
    float m_tangentSpeed;
    int32 m_arrayIndex;
    b2ContactEvaluateFcn m_evaluate;
    // The engine's contacts store: the contact's entry in its pair (-1 none, -2 not tracked, the pair being
    // full) and the pair record.
    int32 m_pairEntryIndex;
    void* m_pair;

private:
    b2Contact(b2Fixture* fixtureA, int32 indexA, b2Fixture* fixtureB, int32 indexB, b2ContactEvaluateFcn evaluate);
};

// Contacts wake bodies by the wake rule, except a body kept asleep until its first discrete solve.
void b2WakeForContact(b2Body* body);
} // namespace zorva2d
