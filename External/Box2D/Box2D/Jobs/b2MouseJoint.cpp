/*
 * Pulls one point of body B towards a world target with a damped spring, solved as a soft velocity
 * constraint. InitVelocityConstraints turns frequency and damping into the softness m_gamma and
 * the bias m_C for the step. SolveVelocityConstraints relies on both and on m_mass, so it must
 * come after it. m_impulse outlives the step and seeds the next one when warm starting is on.
 */
#include "External/Box2D/Box2D/Jobs/b2MouseJoint.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"

namespace zorva2d
{
b2MouseJoint::b2MouseJoint(const b2MouseJointDef* def)
    : b2Joint(def), m_targetA(def->target), m_localAnchorB(def->localAnchorB), m_maxForce(def->maxForce),
      m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio)
{
}

void b2MouseJoint::SetTarget(const b2Vec2& target)
{
    // Setting the same target again must not wake a sleeping body.
    if (target.x != m_targetA.x || target.y != m_targetA.y)
    {
        m_bodyB->SetAwake(true);
        m_targetA = target;
    }
}

void b2MouseJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2Position& pB = data.positions[m_islandIndexB];
    b2Velocity& B = data.velocities[m_islandIndexB];
    const b2Rot qB(pB.a);

    const float mass = m_bodyB->GetMass();
    const float omega = 2.0f * b2_pi * m_frequencyHz;
    const float d = 2.0f * mass * m_dampingRatio * omega;
    const float k = mass * omega * omega;
    const float h = data.step.dt;
    m_gamma = h * (d + h * k);
    // With a frequency of zero, gamma and beta stay zero and the joint merely brakes the anchor.
    if (m_gamma != 0.0f)
        m_gamma = 1.0f / m_gamma;
    // With mass 1, 5 Hz, ratio 0.7 and a step of 1/60, gamma is about 0.99 and beta about 16.3, so
    // the bias alone would close some 27% of the gap in a step.
    const float beta = h * k * m_gamma;

    m_rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const float mB = m_invMassB, iB = m_invIB;
    // Body A is the ground: only body B's terms count, softened by gamma.
    b2Mat22 K = PointMatrix(b2Vec2(0.0f, 0.0f), m_rB);
    K.ex.x += m_gamma;
    K.ey.y += m_gamma;
    m_mass = K.GetInverse();

    m_C = beta * (pB.c + m_rB - m_targetA);
    // A little angular damping keeps a dragged body from spinning up.
    B.w *= 0.98f;

    if (data.step.warmStarting)
    {
        m_impulse *= data.step.dtRatio;
        B.v += mB * m_impulse;
        B.w += iB * b2Cross(m_rB, m_impulse);
    }
    else
        m_impulse.SetZero();
}

void b2MouseJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Velocity& B = data.velocities[m_islandIndexB];
    const b2Vec2 Cdot = B.v + b2Cross(B.w, m_rB);
    const b2Vec2 impulse = b2Mul(m_mass, -(Cdot + m_C + m_gamma * m_impulse));
    // The cap is an impulse: a force of 600 over a step of 1/60 allows 10.
    const b2Vec2 applied = ClampAccumulated(m_impulse, impulse, data.step.dt * m_maxForce);
    B.v += m_invMassB * applied;
    B.w += m_invIB * b2Cross(m_rB, applied);
}
} // namespace zorva2d
