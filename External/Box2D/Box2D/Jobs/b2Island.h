#pragma once
// One island of the serial solves: its bodies, contacts, joints, velocities and positions on the world's
// stack allocator. The discrete solve puts a whole island to rest; the continuous solve runs a sub-step island.

#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

class b2StackAllocator;

namespace zorva2d
{
class b2ContactSolver;
class b2Joint;
class b2World;

class b2Island
{
public:
    b2Island(int32 bodyCapacity, int32 contactCapacity, int32 jointCapacity, b2StackAllocator* allocator,
             b2ContactListener* listener, b2World* world);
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
    b2World* m_world;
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

// One body's share of the discrete solve, used by the serial island and the job stages alike.
// Start pose and integrated velocity; a static body's start pose always equals its pose and is not written,
// so that islands solved at once may share it.
void b2IntegrateVelocity(b2Body* body, const b2Vec2& gravity, float h, b2Position* position, b2Velocity* velocity);
// Position integration with the per-step translation and rotation limits.
void b2IntegratePositions(b2Position* positions, b2Velocity* velocities, int32 count, float h);
void b2WriteIslandBody(b2Body* body, const b2Position& position, const b2Velocity& velocity);
// The sleep timer of a non-static body; returns the new sleep time, 0 when it must stay awake.
float b2AdvanceSleepTime(b2Body* body, float h);
// The velocity iterations (joints, then contacts) and the position iterations (contacts, then joints, until
// both report solved); the latter returns whether they did.
void b2SolveIslandVelocities(b2ContactSolver& solver, b2Joint** joints, int32 jointCount, const b2SolverData& data);
bool b2SolveIslandPositions(b2ContactSolver& solver, b2Joint** joints, int32 jointCount, const b2SolverData& data);
void b2CacheIslandIndices(b2Contact* contact);
void b2CacheIslandIndices(b2Joint* joint);
} // namespace zorva2d
