/*
 * Pins two anchors together and, on request, limits or drives the relative angle.
 * InitVelocityConstraints computes arms, masses and limit state; both solve methods read that
 * limit state, and the position pass also uses m_motorMass, so it has to run first in a step. In
 * m_impulse, x and y hold the anchors together and z belongs to the angle limit, while the motor
 * keeps a separate total. When neither body can rotate, the limit and motor are skipped and just
 * the point constraint remains.
 */
#include "External/Box2D/Box2D/Jobs/b2RevoluteJoint.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"

namespace zorva2d
{
b2RevoluteJoint::b2RevoluteJoint(const b2RevoluteJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_enableMotor(def->enableMotor), m_maxMotorTorque(def->maxMotorTorque), m_motorSpeed(def->motorSpeed),
      m_enableLimit(def->enableLimit), m_referenceAngle(def->referenceAngle), m_lowerAngle(def->lowerAngle),
      m_upperAngle(def->upperAngle)
{
}

void b2RevoluteJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const float aA = data.positions[m_islandIndexA].a;
    // References into the solver's arrays: writing to them changes what the following constraints
    // see.
    b2Vec2& vA = data.velocities[m_islandIndexA].v;
    float& wA = data.velocities[m_islandIndexA].w;
    const float aB = data.positions[m_islandIndexB].a;
    b2Vec2& vB = data.velocities[m_islandIndexB].v;
    float& wB = data.velocities[m_islandIndexB].w;

    const b2Rot qA(aA), qB(aB);
    m_rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(qB, m_localAnchorB - m_localCenterB);

    const float iA = m_invIA, iB = m_invIB;
    // Two zero inverse inertias leave the angular row without any mass, so it must not be solved.
    const bool fixedRotation = iA + iB == 0.0f;

    m_mass = PointAngleMatrix(m_rA, m_rB);

    m_motorMass = iA + iB;
    if (m_motorMass > 0.0f)
        m_motorMass = 1.0f / m_motorMass;
    // Clear the total of a motor that won't run, or the warm start would still apply it.
    if (!m_enableMotor || fixedRotation)
        m_motorImpulse = 0.0f;

    if (m_enableLimit && !fixedRotation)
        m_limitState = NextLimitState(m_limitState, aB - aA - m_referenceAngle, m_lowerAngle, m_upperAngle,
                                      2.0f * kAngularSlop2D, m_impulse.z);
    else
        m_limitState = e_inactiveLimit;

    if (data.step.warmStarting)
    {
        // Scale last step's totals to the length of this step before using them as the first
        // guess.
        m_impulse *= data.step.dtRatio;
        m_motorImpulse *= data.step.dtRatio;
        const b2Vec2 P(m_impulse.x, m_impulse.y);
        // Motor and limit both act as pure torques, so they join the angular parts but not P.
        ApplyImpulse(vA, wA, vB, wB, P, b2Cross(m_rA, P) + m_motorImpulse + m_impulse.z,
                     b2Cross(m_rB, P) + m_motorImpulse + m_impulse.z);
    }
    else
    {
        m_impulse.SetZero();
        m_motorImpulse = 0.0f;
    }
}

void b2RevoluteJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2& vA = data.velocities[m_islandIndexA].v;
    float& wA = data.velocities[m_islandIndexA].w;
    b2Vec2& vB = data.velocities[m_islandIndexB].v;
    float& wB = data.velocities[m_islandIndexB].w;
    const float iA = m_invIA, iB = m_invIB;
    const bool fixedRotation = iA + iB == 0.0f;

    // Equal limits lock the angle, which leaves the motor nothing to turn.
    if (m_enableMotor && m_limitState != e_equalLimits && !fixedRotation)
    {
        SolveMotor(wA, wB, m_motorSpeed, data.step.dt * m_maxMotorTorque, m_motorMass, m_motorImpulse);
    }

    if (m_enableLimit && m_limitState != e_inactiveLimit && !fixedRotation)
    {
        const b2Vec2 Cdot1 = vB + b2Cross(wB, m_rB) - vA - b2Cross(wA, m_rA);
        const float Cdot2 = wB - wA;
        // Solves point and angle in one go, since a push at the anchors also turns the bodies.
        b2Vec3 impulse = -m_mass.Solve33(b2Vec3(Cdot1.x, Cdot1.y, Cdot2));
        // A limit only pushes: an impulse that would pull is dropped and the point constraint solved alone.
        const bool pulls = (m_limitState == e_atLowerLimit && m_impulse.z + impulse.z < 0.0f) ||
                           (m_limitState == e_atUpperLimit && m_impulse.z + impulse.z > 0.0f);
        if (pulls)
        {
            // Removing the stored limit impulse disturbs the anchors as well, so its effect
            // through the matrix's third column is moved to the right-hand side.
            const b2Vec2 rhs = -Cdot1 + m_impulse.z * b2Vec2(m_mass.ez.x, m_mass.ez.y);
            const b2Vec2 reduced = m_mass.Solve22(rhs);
            impulse.x = reduced.x;
            impulse.y = reduced.y;
            // Takes back exactly what the limit had built up. With 3 stored at the lower limit and
            // a solved change of -5, the total would be -2, so -3 is applied and the total ends at
            // 0.
            impulse.z = -m_impulse.z;
            m_impulse.x += reduced.x;
            m_impulse.y += reduced.y;
            m_impulse.z = 0.0f;
        }
        else
            m_impulse += impulse;
        const b2Vec2 P(impulse.x, impulse.y);
        ApplyImpulse(vA, wA, vB, wB, P, b2Cross(m_rA, P) + impulse.z, b2Cross(m_rB, P) + impulse.z);
    }
    else
    {
        // The velocities are read after the motor has run, so this corrects any drift it caused at
        // the anchors.
        const b2Vec2 Cdot = vB + b2Cross(wB, m_rB) - vA - b2Cross(wA, m_rA);
        const b2Vec2 impulse = m_mass.Solve22(-Cdot);
        m_impulse.x += impulse.x;
        m_impulse.y += impulse.y;
        ApplyImpulse(vA, wA, vB, wB, impulse, b2Cross(m_rA, impulse), b2Cross(m_rB, impulse));
    }
}

// Corrects the angle first and the anchors second, because turning the bodies moves the anchors.
bool b2RevoluteJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2Vec2& cA = data.positions[m_islandIndexA].c;
    float& aA = data.positions[m_islandIndexA].a;
    b2Vec2& cB = data.positions[m_islandIndexB].c;
    float& aB = data.positions[m_islandIndexB].a;
    const float maxCorrection = GetWorldStepValues2D().maxAngularCorrection;

    float angularError = 0.0f;
    const bool fixedRotation = m_invIA + m_invIB == 0.0f;
    if (m_enableLimit && m_limitState != e_inactiveLimit && !fixedRotation)
    {
        const float angle = aB - aA - m_referenceAngle;
        float limitImpulse = 0.0f;
        if (m_limitState == e_equalLimits)
        {
            const float C = b2Clamp(angle - m_lowerAngle, -maxCorrection, maxCorrection);
            // m_motorMass, the inverse of the summed inverse inertias, turns an angle error into
            // the angular impulse that removes it.
            limitImpulse = -m_motorMass * C;
            angularError = b2Abs(C);
        }
        else if (m_limitState == e_atLowerLimit)
        {
            const float C = angle - m_lowerAngle;
            angularError = -C;
            // Stops a slop short of the limit: with a slop of 0.03, a C of -0.10 is corrected by
            // 0.07 and one of -0.02 not at all.
            limitImpulse = -m_motorMass * b2Clamp(C + kAngularSlop2D, -maxCorrection, 0.0f);
        }
        else
        {
            const float C = angle - m_upperAngle;
            angularError = C;
            limitImpulse = -m_motorMass * b2Clamp(C - kAngularSlop2D, 0.0f, maxCorrection);
        }
        aA -= m_invIA * limitImpulse;
        aB += m_invIB * limitImpulse;
    }

    // Rotations and arms are rebuilt here from the angles just corrected; m_rA and m_rB are from
    // the velocity phase.
    const b2Rot qA(aA), qB(aB);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 C = cB + rB - cA - rA;
    const float positionError = C.Length();
    const b2Vec2 impulse = -PointMatrix(rA, rB).Solve(C);
    cA -= m_invMassA * impulse;
    aA -= m_invIA * b2Cross(rA, impulse);
    cB += m_invMassB * impulse;
    aB += m_invIB * b2Cross(rB, impulse);

    // Both errors were measured before their correction, so a joint fixed in this pass can still
    // report false.
    return positionError <= kLinearSlop2D && angularError <= kAngularSlop2D;
}

b2Vec2 b2RevoluteJoint::GetReactionForce(float inv_dt) const
{
    return inv_dt * b2Vec2(m_impulse.x, m_impulse.y);
}

float b2RevoluteJoint::GetReactionTorque(float inv_dt) const
{
    // Covers the limit's impulse; the motor's total is not part of it.
    return inv_dt * m_impulse.z;
}

float b2RevoluteJoint::GetJointAngle() const
{
    return m_bodyB->m_sweep.a - m_bodyA->m_sweep.a - m_referenceAngle;
}

float b2RevoluteJoint::GetJointSpeed() const
{
    return m_bodyB->m_angularVelocity - m_bodyA->m_angularVelocity;
}

void b2RevoluteJoint::EnableLimit(bool flag)
{
    // An unchanged flag neither wakes the bodies nor throws away the limit's warm start.
    if (flag == m_enableLimit)
        return;
    WakeBodies();
    m_enableLimit = flag;
    m_impulse.z = 0.0f;
}

void b2RevoluteJoint::SetLimits(float lower, float upper)
{
    if (lower == m_lowerAngle && upper == m_upperAngle)
        return;
    WakeBodies();
    // An impulse gathered against the old limits means nothing for the new ones.
    m_impulse.z = 0.0f;
    m_lowerAngle = lower;
    m_upperAngle = upper;
}

void b2RevoluteJoint::EnableMotor(bool flag)
{
    WakeBodies();
    m_enableMotor = flag;
}

void b2RevoluteJoint::SetMotorSpeed(float speed)
{
    WakeBodies();
    m_motorSpeed = speed;
}

void b2RevoluteJoint::SetMaxMotorTorque(float torque)
{
    WakeBodies();
    m_maxMotorTorque = torque;
}
} // namespace zorva2d
