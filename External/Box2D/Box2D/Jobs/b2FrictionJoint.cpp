/*
 * Both joints drive a relative velocity towards a goal with impulses whose running totals are
 * capped at the step length times the maximum force or torque. InitVelocityConstraints loads the
 * bodies, finds the arms and hands them to Prepare, which sets the effective masses and reapplies
 * the last impulses. SolveVelocityConstraints then calls Solve once per iteration. The friction
 * joint passes zero bias, so it just resists motion, while the motor joint turns its pose error
 * into a bias speed.
 */
#include "External/Box2D/Box2D/Jobs/b2FrictionJoint.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"

namespace zorva2d
{
void b2LimitedForceJoint::Prepare(const b2SolverData& data, const b2Vec2& rA, const b2Vec2& rB)
{
    m_rA = rA;
    m_rB = rB;
    m_linearMass = PointMatrix(rA, rB).GetInverse();
    m_angularMass = m_invIA + m_invIB;
    // With no inverse inertia on either side the sum is 0; it stays 0, so Solve produces no
    // angular impulse instead of dividing by zero.
    if (m_angularMass > 0.0f)
        m_angularMass = 1.0f / m_angularMass;

    if (data.step.warmStarting)
    {
        // The impulses kept from the last step are rescaled for a changed step length: half the dt
        // gives half the impulse for the same force.
        m_linearImpulse *= data.step.dtRatio;
        m_angularImpulse *= data.step.dtRatio;
        b2Velocity& A = data.velocities[m_islandIndexA];
        b2Velocity& B = data.velocities[m_islandIndexB];
        const b2Vec2 P = m_linearImpulse;
        ApplyImpulse(A.v, A.w, B.v, B.w, P, b2Cross(m_rA, P) + m_angularImpulse,
                     b2Cross(m_rB, P) + m_angularImpulse);
    }
    else
    {
        m_linearImpulse.SetZero();
        m_angularImpulse = 0.0f;
    }
}

void b2LimitedForceJoint::Solve(const b2SolverData& data, float angularBias, const b2Vec2& linearBias)
{
    b2Velocity& A = data.velocities[m_islandIndexA];
    b2Velocity& B = data.velocities[m_islandIndexB];
    const float h = data.step.dt;
    {
        const float Cdot = B.w - A.w + angularBias;
        const float old = m_angularImpulse;
        const float maxImpulse = h * m_maxTorque;
        // The clamp applies to the total, not the increment. With a limit of 1, an old total of
        // 0.8 and a wanted change of 0.5, the total becomes 1 and 0.2 is applied.
        m_angularImpulse = b2Clamp(old - m_angularMass * Cdot, -maxImpulse, maxImpulse);
        const float impulse = m_angularImpulse - old;
        A.w -= m_invIA * impulse;
        B.w += m_invIB * impulse;
    }
    {
        const b2Vec2 Cdot = B.v + b2Cross(B.w, m_rB) - A.v - b2Cross(A.w, m_rA) + linearBias;
        const b2Vec2 P = ClampAccumulated(m_linearImpulse, -b2Mul(m_linearMass, Cdot), h * m_maxForce);
        ApplyImpulse(A.v, A.w, B.v, B.w, P, b2Cross(m_rA, P), b2Cross(m_rB, P));
    }
}

b2FrictionJoint::b2FrictionJoint(const b2FrictionJointDef* def)
    : b2LimitedForceJoint(def, def->maxForce, def->maxTorque), m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB)
{
}

void b2FrictionJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2Rot qA(data.positions[m_islandIndexA].a), qB(data.positions[m_islandIndexB].a);
    Prepare(data, b2Mul(qA, m_localAnchorA - m_localCenterA), b2Mul(qB, m_localAnchorB - m_localCenterB));
}

void b2FrictionJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    Solve(data, 0.0f, b2Vec2(0.0f, 0.0f));
}

b2MotorJoint::b2MotorJoint(const b2MotorJointDef* def)
    : b2LimitedForceJoint(def, def->maxForce, def->maxTorque), m_linearOffset(def->linearOffset),
      m_angularOffset(def->angularOffset), m_correctionFactor(def->correctionFactor)
{
}

void b2MotorJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2Position& pA = data.positions[m_islandIndexA];
    const b2Position& pB = data.positions[m_islandIndexB];
    const b2Rot qA(pA.a), qB(pB.a);
    // The arms reach from each centre of mass to the body's origin.
    const b2Vec2 rA = b2Mul(qA, -m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, -m_localCenterB);
    m_linearError = pB.c + rB - pA.c - rA - b2Mul(qA, m_linearOffset);
    m_angularError = pB.a - pA.a - m_angularOffset;
    Prepare(data, rA, rB);
}

void b2MotorJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    // At 60 steps a second and a factor of 0.3 the scale is 18, so an error of 0.1 asks for a
    // speed of 1.8, which removes 0.03 in one step.
    const float scale = data.step.inv_dt * m_correctionFactor;
    Solve(data, scale * m_angularError, scale * m_linearError);
}

void b2MotorJoint::SetLinearOffset(const b2Vec2& offset)
{
    // Setting the same offset again leaves sleeping bodies asleep, so callers may set it each
    // frame.
    if (offset.x == m_linearOffset.x && offset.y == m_linearOffset.y)
        return;
    WakeBodies();
    m_linearOffset = offset;
}

void b2MotorJoint::SetAngularOffset(float offset)
{
    if (offset == m_angularOffset)
        return;
    WakeBodies();
    m_angularOffset = offset;
}
} // namespace zorva2d
