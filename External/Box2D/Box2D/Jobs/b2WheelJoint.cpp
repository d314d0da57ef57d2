/*
 * Solves a joint as three separate constraints: a rigid one across the axis, a soft spring along
 * it and a torque motor between the bodies. InitVelocityConstraints must run first in a step,
 * since it derives the world axes, lever arms and effective masses that SolveVelocityConstraints
 * reuses on each iteration. The impulses accumulate over those iterations and seed the next step's
 * warm start. SolvePositionConstraints works from the current poses instead and corrects only
 * drift across the axis.
 */
#include "External/Box2D/Box2D/Jobs/b2WheelJoint.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"

namespace zorva2d
{
b2WheelJoint::b2WheelJoint(const b2WheelJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_maxMotorTorque(def->maxMotorTorque), m_motorSpeed(def->motorSpeed), m_enableMotor(def->enableMotor),
      m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio)
{
    m_localXAxisA = def->localAxisA;
    m_localXAxisA.Normalize();
    // The cross product turns the unit axis a quarter turn counter-clockwise: (1, 0) gives (0, 1).
    // Normalizing has to come first, or this axis would carry the length of the definition's axis
    // into the masses.
    m_localYAxisA = b2Cross(1.0f, m_localXAxisA);
}

void b2WheelJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const float mA = m_invMassA, mB = m_invMassB;
    const float iA = m_invIA, iB = m_invIB;
    const b2Vec2 cA = data.positions[m_islandIndexA].c;
    const float aA = data.positions[m_islandIndexA].a;
    b2Vec2& vA = data.velocities[m_islandIndexA].v;
    float& wA = data.velocities[m_islandIndexA].w;
    const b2Vec2 cB = data.positions[m_islandIndexB].c;
    const float aB = data.positions[m_islandIndexB].a;
    b2Vec2& vB = data.velocities[m_islandIndexB].v;
    float& wB = data.velocities[m_islandIndexB].w;

    const b2Rot qA(aA), qB(aB);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = cB + rB - cA - rA;

    // Point on the line.
    m_ay = b2Mul(qA, m_localYAxisA);
    // A's lever arm reaches from its centre of mass to B's anchor, d + rA, not to its own anchor,
    // because the force acts where B currently sits on the axis.
    m_sAy = b2Cross(d + rA, m_ay);
    m_sBy = b2Cross(rB, m_ay);
    m_mass = mA + mB + iA * m_sAy * m_sAy + iB * m_sBy * m_sBy;
    if (m_mass > 0.0f)
        m_mass = 1.0f / m_mass;

    // The spring along the axis, as a soft constraint.
    m_springMass = 0.0f;
    m_bias = 0.0f;
    m_gamma = 0.0f;
    if (m_frequencyHz > 0.0f)
    {
        m_ax = b2Mul(qA, m_localXAxisA);
        m_sAx = b2Cross(d + rA, m_ax);
        m_sBx = b2Cross(rB, m_ax);
        const float invMass = mA + mB + iA * m_sAx * m_sAx + iB * m_sBx * m_sBx;
        if (invMass > 0.0f)
        {
            m_springMass = 1.0f / invMass;
            const float C = b2Dot(d, m_ax);
            const float omega = 2.0f * b2_pi * m_frequencyHz;
            const float damping = 2.0f * m_springMass * m_dampingRatio * omega;
            const float k = m_springMass * omega * omega;
            const float h = data.step.dt;
            // With an inverse mass of 2, 2 Hz, ratio 0.7 and h = 1/60, k is about 78.96 and
            // damping 8.80, so m_gamma becomes about 5.93, m_bias 7.81 * C and m_springMass 1 /
            // 7.93 = 0.126.
            m_gamma = h * (damping + h * k);
            if (m_gamma > 0.0f)
                m_gamma = 1.0f / m_gamma;
            m_bias = C * h * k * m_gamma;
            m_springMass = invMass + m_gamma;
            if (m_springMass > 0.0f)
                m_springMass = 1.0f / m_springMass;
        }
    }
    else
        m_springImpulse = 0.0f;

    if (m_enableMotor)
    {
        m_motorMass = iA + iB;
        if (m_motorMass > 0.0f)
            m_motorMass = 1.0f / m_motorMass;
    }
    else
    {
        m_motorMass = 0.0f;
        m_motorImpulse = 0.0f;
    }

    if (data.step.warmStarting)
    {
        // Stored impulses are scaled to the new step length: going from 1/60 s to 1/30 s gives a
        // dtRatio of 2 and doubles them.
        m_impulse *= data.step.dtRatio;
        m_springImpulse *= data.step.dtRatio;
        m_motorImpulse *= data.step.dtRatio;
        const b2Vec2 P = m_impulse * m_ay + m_springImpulse * m_ax;
        const float LA = m_impulse * m_sAy + m_springImpulse * m_sAx + m_motorImpulse;
        const float LB = m_impulse * m_sBy + m_springImpulse * m_sBx + m_motorImpulse;
        ApplyImpulse(vA, wA, vB, wB, P, LA, LB);
    }
    else
    {
        m_impulse = 0.0f;
        m_springImpulse = 0.0f;
        m_motorImpulse = 0.0f;
    }
}

void b2WheelJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2& vA = data.velocities[m_islandIndexA].v;
    float& wA = data.velocities[m_islandIndexA].w;
    b2Vec2& vB = data.velocities[m_islandIndexB].v;
    float& wB = data.velocities[m_islandIndexB].w;

    {
        const float Cdot = b2Dot(m_ax, vB - vA) + m_sBx * wB - m_sAx * wA;
        // The m_gamma term feeds back the impulse gathered so far, which makes the constraint give
        // like a spring. With the spring off m_springMass is 0, so nothing is added.
        const float impulse = -m_springMass * (Cdot + m_bias + m_gamma * m_springImpulse);
        m_springImpulse += impulse;
        const b2Vec2 P = impulse * m_ax;
        ApplyImpulse(vA, wA, vB, wB, P, impulse * m_sAx, impulse * m_sBx);
    }
    {
        // The torque limit becomes an impulse limit for this step: 12 at dt = 1/60 allows 0.2.
        SolveMotor(wA, wB, m_motorSpeed, data.step.dt * m_maxMotorTorque, m_motorMass, m_motorImpulse);
    }
    {
        // The rigid row comes last so that the spring's push cannot leave velocity across the axis
        // at the end of an iteration.
        const float Cdot = b2Dot(m_ay, vB - vA) + m_sBy * wB - m_sAy * wA;
        const float impulse = -m_mass * Cdot;
        m_impulse += impulse;
        const b2Vec2 P = impulse * m_ay;
        ApplyImpulse(vA, wA, vB, wB, P, impulse * m_sAy, impulse * m_sBy);
    }
}

bool b2WheelJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2Vec2& cA = data.positions[m_islandIndexA].c;
    float& aA = data.positions[m_islandIndexA].a;
    b2Vec2& cB = data.positions[m_islandIndexB].c;
    float& aB = data.positions[m_islandIndexB].a;

    const b2Rot qA(aA), qB(aB);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = (cB - cA) + rB - rA;
    const b2Vec2 ay = b2Mul(qA, m_localYAxisA);
    const float sAy = b2Cross(d + rA, ay);
    const float sBy = b2Cross(rB, ay);
    const float C = b2Dot(d, ay);
    const float k = m_invMassA + m_invMassB + m_invIA * sAy * sAy + m_invIB * sBy * sBy;
    // With C = 0.02 and k = 2 from two unit inverse masses, the impulse is -0.01 and each body
    // moves 0.01 toward the line; k is 0 when neither body can move.
    const float impulse = k != 0.0f ? -C / k : 0.0f;
    const b2Vec2 P = impulse * ay;
    cA -= m_invMassA * P;
    aA -= m_invIA * impulse * sAy;
    cB += m_invMassB * P;
    aB += m_invIB * impulse * sBy;

    // Tests the error measured before this correction, so a pass that has just repaired a large
    // error still returns false.
    return b2Abs(C) <= kLinearSlop2D;
}

b2Vec2 b2WheelJoint::GetReactionForce(float inv_dt) const
{
    return inv_dt * (m_impulse * m_ay + m_springImpulse * m_ax);
}

float b2WheelJoint::GetReactionTorque(float inv_dt) const
{
    return inv_dt * m_motorImpulse;
}

void b2WheelJoint::EnableMotor(bool flag)
{
    WakeBodies();
    m_enableMotor = flag;
}

void b2WheelJoint::SetMotorSpeed(float speed)
{
    WakeBodies();
    m_motorSpeed = speed;
}

void b2WheelJoint::SetMaxMotorTorque(float torque)
{
    WakeBodies();
    m_maxMotorTorque = torque;
}
} // namespace zorva2d
