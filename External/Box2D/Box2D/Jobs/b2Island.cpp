/*
 * These are the solver steps for a group of connected bodies, working on position and velocity
 * arrays indexed by each body's island index. The free functions carry one stage each and are
 * shared with the job-based solver. b2Island::Solve strings them together for a full step:
 * integrate velocities, solve them, move the bodies, correct positions, write back, report and
 * test for sleep. SolveTOI does a shorter sub-step that corrects positions before velocities and
 * applies no forces. Indices must be cached in contacts and joints before either solve, because
 * the solvers look up bodies through them.
 */
#include "External/Box2D/Box2D/Jobs/b2Island.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2ContactSolver.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2Joint.h"
#include "External/Box2D/Box2D/Jobs/b2StepTasks.h"
#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"

#include <box2d/b2_stack_allocator.h>

#include <cfloat>

namespace zorva2d
{
void b2IntegratePositions(b2Position* positions, b2Velocity* velocities, int32 count, float h)
{
    const WorldStepValues2D& tuning = GetWorldStepValues2D();
    for (int32 i = 0; i < count; ++i)
    {
        b2Vec2 c = positions[i].c;
        float a = positions[i].a;
        b2Vec2 v = velocities[i].v;
        float w = velocities[i].w;
        // Lengths are compared squared, so the root is taken just for bodies over the limit. With
        // h 0.02, speed 200 and a limit of 2, the translation of 4 halves the speed to 100. The
        // reduced velocity is also written back, so the body keeps it after the step.
        const b2Vec2 translation = h * v;
        if (b2Dot(translation, translation) > tuning.maxTranslationSquared)
            v *= tuning.maxTranslation / translation.Length();
        const float rotation = h * w;
        if (rotation * rotation > tuning.maxRotationSquared)
            w *= tuning.maxRotation / b2Abs(rotation);
        c += h * v;
        a += h * w;
        positions[i].c = c;
        positions[i].a = a;
        velocities[i].v = v;
        velocities[i].w = w;
    }
}

void b2WriteIslandBody(b2Body* body, const b2Position& position, const b2Velocity& velocity)
{
    // The sweep is set before SynchronizeTransform, which derives the body's transform from it.
    body->m_sweep.c = position.c;
    body->m_sweep.a = position.a;
    body->m_linearVelocity = velocity.v;
    body->m_angularVelocity = velocity.w;
    body->SynchronizeTransform();
}

void b2IntegrateVelocity(b2Body* b, const b2Vec2& gravity, float h, b2Position* position, b2Velocity* velocity)
{
    b2Vec2 v = b->m_linearVelocity;
    float w = b->m_angularVelocity;
    position->c = b->m_sweep.c;
    position->a = b->m_sweep.a;
    if (b->m_type != b2_staticBody)
    {
        // The pose before the step is kept as the sweep's start, so that continuous collision can
        // later cover the whole motion from c0 to c.
        b->m_sweep.c0 = b->m_sweep.c;
        b->m_sweep.a0 = b->m_sweep.a;
    }
    // Kinematic bodies skip this block and keep the velocity they were given, whatever the
    // gravity, forces or damping.
    if (b->m_type == b2_dynamicBody)
    {
        v += h * (b->m_gravityScale * gravity + b->m_invMass * b->m_force);
        w += h * b->m_invI * b->m_torque;
        // Dividing by 1 + h * damping keeps the factor between 0 and 1 for any non-negative
        // damping. With h 0.02 and damping 5 it is about 0.909; 1 - h * damping would turn
        // negative above damping 50 and reverse the motion.
        v *= 1.0f / (1.0f + h * b->m_linearDamping);
        w *= 1.0f / (1.0f + h * b->m_angularDamping);
    }
    velocity->v = v;
    velocity->w = w;
}

float b2AdvanceSleepTime(b2Body* b, float h)
{
    const WorldStepValues2D& tuning = GetWorldStepValues2D();
    const float linTolSqr = tuning.linearSleepTolerance * tuning.linearSleepTolerance;
    const float angTolSqr = tuning.angularSleepTolerance * tuning.angularSleepTolerance;
    // This reads the body's own velocities, so the solved ones must be written back first. A speed
    // exactly at the tolerance still counts as slow.
    if ((b->m_flags & b2Body::e_autoSleepFlag) == 0 || b->m_angularVelocity * b->m_angularVelocity > angTolSqr ||
        b2Dot(b->m_linearVelocity, b->m_linearVelocity) > linTolSqr)
        b->m_sleepTime = 0.0f;
    else
        b->m_sleepTime += h;
    return b->m_sleepTime;
}

void b2SolveIslandVelocities(b2ContactSolver& solver, b2Joint** joints, int32 jointCount, const b2SolverData& data)
{
    for (int32 i = 0; i < data.step.velocityIterations; ++i)
    {
        // Contacts come after joints, so within each iteration non-penetration has the last word
        // over the joints.
        for (int32 j = 0; j < jointCount; ++j)
            joints[j]->SolveVelocityConstraints(data);
        solver.SolveVelocityConstraints();
    }
}

bool b2SolveIslandPositions(b2ContactSolver& solver, b2Joint** joints, int32 jointCount, const b2SolverData& data)
{
    for (int32 i = 0; i < data.step.positionIterations; ++i)
    {
        const bool contactsSolved = solver.SolvePositionConstraints();
        bool jointsSolved = true;
        // The solve call stands left of the &&, so a joint is still corrected when an earlier one
        // has reported unsolved.
        for (int32 j = 0; j < jointCount; ++j)
            jointsSolved = joints[j]->SolvePositionConstraints(data) && jointsSolved;
        if (contactsSolved && jointsSolved)
            return true;
    }
    // Running out of iterations, or having none, counts as unsolved, and that keeps the bodies
    // from being put to rest in this step.
    return false;
}

void b2CacheIslandIndices(b2Contact* c)
{
    c->m_islandIndexA = c->m_fixtureA->m_body->m_islandIndex;
    c->m_islandIndexB = c->m_fixtureB->m_body->m_islandIndex;
}

void b2CacheIslandIndices(b2Joint* j)
{
    j->m_islandIndexA = j->m_bodyA->m_islandIndex;
    j->m_islandIndexB = j->m_bodyB->m_islandIndex;
}

b2Island::b2Island(int32 bodyCapacity, int32 contactCapacity, int32 jointCapacity, b2StackAllocator* allocator,
                   b2ContactListener* listener, b2World* world)
    : m_allocator(allocator), m_listener(listener), m_world(world), m_bodyCapacity(bodyCapacity), m_contactCapacity(contactCapacity),
      m_jointCapacity(jointCapacity)
{
    // The capacities are fixed here and must cover all that is added later, since the arrays do
    // not grow.
    m_bodies = static_cast<b2Body**>(m_allocator->Allocate(bodyCapacity * int32(sizeof(b2Body*))));
    m_contacts = static_cast<b2Contact**>(m_allocator->Allocate(contactCapacity * int32(sizeof(b2Contact*))));
    m_joints = static_cast<b2Joint**>(m_allocator->Allocate(jointCapacity * int32(sizeof(b2Joint*))));
    m_velocities = static_cast<b2Velocity*>(m_allocator->Allocate(bodyCapacity * int32(sizeof(b2Velocity))));
    m_positions = static_cast<b2Position*>(m_allocator->Allocate(bodyCapacity * int32(sizeof(b2Position))));
}

b2Island::~b2Island()
{
    // The stack allocator hands memory back last in, first out, so this order must mirror the
    // constructor's in reverse.
    m_allocator->Free(m_positions);
    m_allocator->Free(m_velocities);
    m_allocator->Free(m_joints);
    m_allocator->Free(m_contacts);
    m_allocator->Free(m_bodies);
}

void b2Island::Add(b2Body* body)
{
    // The index is the body's slot in all three body arrays, and is what contacts and joints later
    // copy.
    body->m_islandIndex = m_bodyCount;
    m_bodies[m_bodyCount++] = body;
}

void b2Island::CacheIslandIndices()
{
    for (int32 i = 0; i < m_contactCount; ++i)
        b2CacheIslandIndices(m_contacts[i]);
    for (int32 i = 0; i < m_jointCount; ++i)
        b2CacheIslandIndices(m_joints[i]);
    // The reset must follow both loops above, which still read the bodies' indices. -1 stands for
    // a body without a slot.
    for (int32 i = 0; i < m_bodyCount; ++i)
        m_bodies[i]->m_islandIndex = -1;
}

bool b2Island::Solve(const b2TimeStep& step, const b2Vec2& gravity)
{
    const float h = step.dt;
    for (int32 i = 0; i < m_bodyCount; ++i)
        b2IntegrateVelocity(m_bodies[i], gravity, h, m_positions + i, m_velocities + i);

    b2ContactSolverDef def;
    def.step = step;
    def.contacts = m_contacts;
    def.count = m_contactCount;
    def.positions = m_positions;
    def.velocities = m_velocities;
    def.allocator = m_allocator;
    b2ContactSolver solver(&def);
    // Contact constraints are set up from the integrated velocities, and the joints' warm start is
    // then added to velocities that already hold the contacts' one.
    solver.InitializeVelocityConstraints();
    solver.WarmStart();
    const b2SolverData data{step, m_positions, m_velocities};
    for (int32 i = 0; i < m_jointCount; ++i)
        m_joints[i]->InitVelocityConstraints(data);
    b2SolveIslandVelocities(solver, m_joints, m_jointCount, data);
    // Impulses are saved once the velocity iterations have settled them, ready to warm-start the
    // next step.
    solver.StoreImpulses();

    b2IntegratePositions(m_positions, m_velocities, m_bodyCount, h);

    const bool positionSolved = b2SolveIslandPositions(solver, m_joints, m_jointCount, data);

    for (int32 i = 0; i < m_bodyCount; ++i)
        if (m_bodies[i]->m_type != b2_staticBody)
            b2WriteIslandBody(m_bodies[i], m_positions[i], m_velocities[i]);

    // Reporting follows the write-back, so a listener sees the bodies at their new poses.
    Report(solver.m_velocityConstraints);

    float minSleepTime = FLT_MAX;
    for (int32 i = 0; i < m_bodyCount; ++i)
        if (m_bodies[i]->m_type != b2_staticBody)
            minSleepTime = b2Min(minSleepTime, b2AdvanceSleepTime(m_bodies[i], h));
    // The island rests as one, decided by its most restless body. With a limit of 0.5 and sleep
    // times 0.7, 0.6 and 0.1 the minimum is 0.1, and all stay awake.
    if (minSleepTime >= GetWorldStepValues2D().timeToSleep && positionSolved)
        for (int32 i = 0; i < m_bodyCount; ++i)
            m_bodies[i]->PutToRest();
    return positionSolved;
}

void b2Island::SolveTOI(const b2TimeStep& subStep, int32 toiIndexA, int32 toiIndexB)
{
    // State is loaded as it stands: forces and gravity were already applied in the full step and
    // must not count twice.
    for (int32 i = 0; i < m_bodyCount; ++i)
    {
        const b2Body* b = m_bodies[i];
        m_positions[i].c = b->m_sweep.c;
        m_positions[i].a = b->m_sweep.a;
        m_velocities[i].v = b->m_linearVelocity;
        m_velocities[i].w = b->m_angularVelocity;
    }

    b2ContactSolverDef def;
    def.contacts = m_contacts;
    def.count = m_contactCount;
    def.allocator = m_allocator;
    def.step = subStep;
    def.positions = m_positions;
    def.velocities = m_velocities;
    b2ContactSolver solver(&def);

    for (int32 i = 0; i < subStep.positionIterations; ++i)
        if (solver.SolveTOIPositionConstraints(toiIndexA, toiIndexB))
            break;

    // The corrected poses are the sweeps' new start.
    m_bodies[toiIndexA]->m_sweep.c0 = m_positions[toiIndexA].c;
    m_bodies[toiIndexA]->m_sweep.a0 = m_positions[toiIndexA].a;
    m_bodies[toiIndexB]->m_sweep.c0 = m_positions[toiIndexB].c;
    m_bodies[toiIndexB]->m_sweep.a0 = m_positions[toiIndexB].a;

    // Velocity constraints are built after the position correction, so they use the corrected
    // poses. Neither WarmStart nor StoreImpulses is called, so the sub-step's impulses do not
    // replace those saved for the next full step.
    solver.InitializeVelocityConstraints();
    for (int32 i = 0; i < subStep.velocityIterations; ++i)
        solver.SolveVelocityConstraints();

    const float h = subStep.dt;
    const WorldJobOptions2D& options = GetWorldStepValues2D().settings;
    if (options.useMultithreading && m_bodyCount > options.m_IslandSolverBodiesPerJob)
    {
        b2SolveContinuousIslandIntegrationPositionsTask task(m_world, m_bodies, m_positions, m_velocities, m_bodyCount,
                                                             h);
        task.Execute();
    }
    else
    {
        b2IntegratePositions(m_positions, m_velocities, m_bodyCount, h);
        for (int32 i = 0; i < m_bodyCount; ++i)
            b2WriteIslandBody(m_bodies[i], m_positions[i], m_velocities[i]);
    }

    Report(solver.m_velocityConstraints);
}

void b2Island::Report(const b2ContactVelocityConstraint* constraints)
{
    if (m_listener == nullptr)
        return;
    // Constraint i belongs to contact i here, so the solver must keep the contacts' order. The
    // impulse lives on the stack for one call; a listener that needs it later has to copy it.
    for (int32 i = 0; i < m_contactCount; ++i)
    {
        const b2ContactVelocityConstraint* vc = constraints + i;
        b2ContactImpulse impulse;
        impulse.count = vc->pointCount;
        for (int32 j = 0; j < vc->pointCount; ++j)
        {
            impulse.normalImpulses[j] = vc->points[j].normalImpulse;
            impulse.tangentImpulses[j] = vc->points[j].tangentImpulse;
        }
        m_listener->PostSolve(m_contacts[i], &impulse);
    }
}
} // namespace zorva2d
