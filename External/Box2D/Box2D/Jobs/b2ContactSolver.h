#pragma once
// The contact solver: sequential impulses with warm starting and the two-point block solver, position
// correction for the discrete step and for time-of-impact sub-steps. Body indices come from the contacts'
// cached island indices and radii from the contacts; tuning from the run-time values.

#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

#include <box2d/b2_math.h>

class b2StackAllocator;

namespace zorva2d
{
struct b2VelocityConstraintPoint
{
    b2Vec2 rA;
    b2Vec2 rB;
    float normalImpulse;
    float tangentImpulse;
    float normalMass;
    float tangentMass;
    float velocityBias;
};

struct b2ContactVelocityConstraint
{
    b2VelocityConstraintPoint points[b2_maxManifoldPoints];
    b2Vec2 normal;
    b2Mat22 normalMass;
    b2Mat22 K;
    int32 indexA;
    int32 indexB;
    float invMassA, invMassB;
    float invIA, invIB;
    float friction;
    float restitution;
    float tangentSpeed;
    int32 pointCount;
    int32 contactIndex;
};

struct b2ContactPositionConstraint
{
    b2Vec2 localPoints[b2_maxManifoldPoints];
    b2Vec2 localNormal;
    b2Vec2 localPoint;
    int32 indexA;
    int32 indexB;
    float invMassA, invMassB;
    b2Vec2 localCenterA, localCenterB;
    float invIA, invIB;
    b2Manifold::Type type;
    float radiusA, radiusB;
    int32 pointCount;
};

struct b2ContactSolverDef
{
    b2TimeStep step;
    b2Contact** contacts;
    int32 count;
    b2Position* positions;
    b2Velocity* velocities;
    b2StackAllocator* allocator;
};

class b2ContactSolver
{
public:
    // Constraint storage from the def's allocator, every constraint filled.
    explicit b2ContactSolver(b2ContactSolverDef* def);
    // Constraint storage of the caller's, filled later by range (the job stages).
    b2ContactSolver(const b2ContactSolverDef& def, b2ContactPositionConstraint* positionConstraints,
                    b2ContactVelocityConstraint* velocityConstraints);
    ~b2ContactSolver();

    void InitializeConstraints(int32 first, int32 count);
    void InitializeVelocityConstraints() { InitializeVelocityConstraints(0, m_count); }
    void InitializeVelocityConstraints(int32 first, int32 count);
    void WarmStart();
    void SolveVelocityConstraints();
    void StoreImpulses() { StoreImpulses(0, m_count); }
    void StoreImpulses(int32 first, int32 count);
    bool SolvePositionConstraints();
    bool SolveTOIPositionConstraints(int32 toiIndexA, int32 toiIndexB);

    // One pass of position correction; returns the smallest separation. Indices -1: every body moves.
    float SolvePositions(float baumgarte, int32 toiIndexA, int32 toiIndexB);

    b2TimeStep m_step;
    b2Position* m_positions;
    b2Velocity* m_velocities;
    b2StackAllocator* m_allocator;
    b2ContactPositionConstraint* m_positionConstraints;
    b2ContactVelocityConstraint* m_velocityConstraints;
    b2Contact** m_contacts;
    int m_count;
};
} // namespace zorva2d
