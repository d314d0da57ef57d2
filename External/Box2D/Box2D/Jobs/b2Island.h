#pragma once
// One island of the serial solves: its bodies, contacts, joints, velocities and positions on the world's
// stack allocator. The discrete solve puts a whole island to rest; the continuous solve runs a sub-step island.

#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

class b2StackAllocator;

namespace zorva2d
{
class b2Joint;

class b2Island
{
public:
    b2Island(int32 bodyCapacity, int32 contactCapacity, int32 jointCapacity, b2StackAllocator* allocator,
             b2ContactListener* listener);
    ~b2Island();
    b2Island(const b2Island&) = delete;
    b2Island& operator=(const b2Island&) = delete;

    void Clear()
    {
        m_bodyCount = 0;
        m_contactCount = 0;
        m_jointCount = 0;
    }
    void Add(b2Body* body);
    void Add(b2Contact* contact) { m_contacts[m_contactCount++] = contact; }
    void Add(b2Joint* joint) { m_joints[m_jointCount++] = joint; }
    // Copies each body's island index into its contacts and joints, then clears the bodies' indices.
    void CacheIslandIndices();
    // Returns whether the position solve reported solved.
    bool Solve(const b2TimeStep& step, const b2Vec2& gravity);
    void SolveTOI(const b2TimeStep& subStep, int32 toiIndexA, int32 toiIndexB);
    void Report(const struct b2ContactVelocityConstraint* constraints);

    b2StackAllocator* m_allocator;
    b2ContactListener* m_listener;
    b2Body** m_bodies;
    b2Contact** m_contacts;
    b2Joint** m_joints;
    b2Position* m_positions;
    b2Velocity* m_velocities;
    int32 m_bodyCount = 0;
    int32 m_contactCount = 0;
    int32 m_jointCount = 0;
    int32 m_bodyCapacity;
    int32 m_contactCapacity;
    int32 m_jointCapacity;
};
} // namespace zorva2d
