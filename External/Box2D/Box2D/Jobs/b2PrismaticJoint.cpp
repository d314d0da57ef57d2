/*
 * Solves a sliding joint as up to three coupled rows: offset across the axis, relative angle and,
 * while a limit is active, travel along the axis. InitVelocityConstraints builds the frame, matrix
 * and limit state that SolveVelocityConstraints then reuses for the whole step.
 * SolvePositionConstraints moves the bodies, so it rebuilds frame and matrix from their current
 * pose. In m_impulse, x is the perpendicular part, y the angular part and z the limit; the motor
 * keeps its own total in m_motorImpulse.
 */
#include "External/Box2D/Box2D/Jobs/b2PrismaticJoint.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"

namespace zorva2d
{
b2PrismaticJoint::b2PrismaticJoint(const b2PrismaticJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_referenceAngle(def->referenceAngle), m_lowerTranslation(def->lowerTranslation),
      m_upperTranslation(def->upperTranslation), m_maxMotorForce(def->maxMotorForce),
      m_motorSpeed(def->motorSpeed), m_enableLimit(def->enableLimit), m_enableMotor(def->enableMotor)
{
    m_localXAxisA = def->localAxisA;
    // Translation, limits and motor speed are measured by dot products with this axis, so it has
    // to be of unit length.
    m_localXAxisA.Normalize();
    m_localYAxisA = b2Cross(1.0f, m_localXAxisA);
}

b2PrismaticJoint::Frame b2PrismaticJoint::MakeFrame(const b2Rot& qA, const b2Vec2& d, const b2Vec2& rA,
                                                    const b2Vec2& rB) const
{
    Frame f;
    f.axis = b2Mul(qA, m_localXAxisA);
    // Body A's arm reaches to B's anchor (d + rA), not to its own, because the axis turns with A
    // and the force acts where B is.
    f.a1 = b2Cross(d + rA, f.axis);
    f.a2 = b2Cross(rB, f.axis);
    f.perp = b2Mul(qA, m_localYAxisA);
    f.s1 = b2Cross(d + rA, f.perp);
    f.s2 = b2Cross(rB, f.perp);
    return f;
}

b2Mat33 b2PrismaticJoint::Matrix(const Frame& f) const
{
    const float mA = m_invMassA, mB = m_invMassB;
    const float iA = m_invIA, iB = m_invIB;
    const float k11 = mA + mB + iA * f.s1 * f.s1 + iB * f.s2 * f.s2;
    // The off-diagonal terms couple the rows: a push across the axis also turns the bodies unless
    // the arms cancel out.
    const float k12 = iA * f.s1 + iB * f.s2;
    const float k13 = iA * f.s1 * f.a1 + iB * f.s2 * f.a2;
    float k22 = iA + iB;
    // Both bodies with fixed rotation: keep the matrix invertible.
    if (k22 == 0.0f)
        k22 = 1.0f;
    const float k23 = iA * f.a1 + iB * f.a2;
    const float k33 = mA + mB + iA * f.a1 * f.a1 + iB * f.a2 * f.a2;
    b2Mat33 K;
    K.ex.Set(k11, k12, k13);
    K.ey.Set(k12, k22, k23);
    K.ez.Set(k13, k23, k33);
    return K;
}

// Takes changes of impulse, not totals, and turns them into one linear impulse and a turning part
// for each body with the arms of m_frame.
void b2PrismaticJoint::ApplyFrameImpulse(const b2SolverData& data, float perp, float angular, float along) const
{
    b2Velocity& A = data.velocities[m_islandIndexA];
    b2Velocity& B = data.velocities[m_islandIndexB];
    const Frame& f = m_frame;
    const b2Vec2 P = perp * f.perp + along * f.axis;
    ApplyImpulse(A.v, A.w, B.v, B.w, P, perp * f.s1 + angular + along * f.a1, perp * f.s2 + angular + along * f.a2);
}

void b2PrismaticJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2Position& pA = data.positions[m_islandIndexA];
    const b2Position& pB = data.positions[m_islandIndexB];
    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = (pB.c - pA.c) + rB - rA;
    m_frame = MakeFrame(qA, d, rA, rB);
    m_K = Matrix(m_frame);

    // The third diagonal entry is the inverse mass felt along the axis, so its inverse serves the
    // motor. It stays zero when neither body can be moved that way.
    m_motorMass = m_K.ez.z;
    if (m_motorMass > 0.0f)
        m_motorMass = 1.0f / m_motorMass;

    if (m_enableLimit)
        m_limitState = NextLimitState(m_limitState, b2Dot(m_frame.axis, d), m_lowerTranslation, m_upperTranslation,
                                      2.0f * kLinearSlop2D, m_impulse.z);
    else
    {
        // Drop the limit's impulse too, or the warm start below would push with a limit that is
        // off.
        m_limitState = e_inactiveLimit;
        m_impulse.z = 0.0f;
    }
    if (!m_enableMotor)
        m_motorImpulse = 0.0f;

    if (data.step.warmStarting)
    {
        // Impulses grow with the step length, so last step's totals are scaled to the new step
        // before being applied.
        m_impulse *= data.step.dtRatio;
        m_motorImpulse *= data.step.dtRatio;
        ApplyFrameImpulse(data, m_impulse.x, m_impulse.y, m_motorImpulse + m_impulse.z);
    }
    else
    {
        m_impulse.SetZero();
        m_motorImpulse = 0.0f;
    }
}

void b2PrismaticJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    const b2Velocity& A = data.velocities[m_islandIndexA];
    const b2Velocity& B = data.velocities[m_islandIndexB];
    const Frame& f = m_frame;
    // A and B refer to the solver's own velocities, so a second call sees what the motor has just
    // changed.
    const auto axisSpeed = [&] { return b2Dot(f.axis, B.v - A.v) + f.a2 * B.w - f.a1 * A.w; };

    // With equal limits the slide is locked and a motor would only fight the limit row.
    if (m_enableMotor && m_limitState != e_equalLimits)
    {
        const float old = m_motorImpulse;
        const float maxImpulse = data.step.dt * m_maxMotorForce;
        // The total is clamped, not the change: with 8 stored, a maximum of 10 and 5 more wanted,
        // the total becomes 10 and 2 is applied.
        m_motorImpulse = b2Clamp(old + m_motorMass * (m_motorSpeed - axisSpeed()), -maxImpulse, maxImpulse);
        ApplyFrameImpulse(data, 0.0f, 0.0f, m_motorImpulse - old);
    }

    const b2Vec2 Cdot1(b2Dot(f.perp, B.v - A.v) + f.s2 * B.w - f.s1 * A.w, B.w - A.w);
    if (m_enableLimit && m_limitState != e_inactiveLimit)
    {
        const b2Vec3 Cdot(Cdot1.x, Cdot1.y, axisSpeed());
        const b2Vec3 f1 = m_impulse;
        // Solve all three rows together first; f1 keeps the old totals so that just the difference
        // is applied at the end.
        m_impulse += m_K.Solve33(-Cdot);
        // A lower limit may push only forwards and an upper one only backwards. With z at 2 and a
        // solved change of -5 at the lower limit, the total of -3 becomes 0 and the applied change
        // is -2.
        if (m_limitState == e_atLowerLimit)
            m_impulse.z = b2Max(m_impulse.z, 0.0f);
        else if (m_limitState == e_atUpperLimit)
            m_impulse.z = b2Min(m_impulse.z, 0.0f);
        // With the limit impulse clamped, solve the first two rows again for what it left.
        const b2Vec2 b = -Cdot1 - (m_impulse.z - f1.z) * b2Vec2(m_K.ez.x, m_K.ez.y);
        // Solve22 gives a change from the old totals, so f1 is added back to get new totals.
        const b2Vec2 f2r = m_K.Solve22(b) + b2Vec2(f1.x, f1.y);
        m_impulse.x = f2r.x;
        m_impulse.y = f2r.y;
        const b2Vec3 df = m_impulse - f1;
        ApplyFrameImpulse(data, df.x, df.y, df.z);
    }
    else
    {
        const b2Vec2 df = m_K.Solve22(-Cdot1);
        m_impulse.x += df.x;
        m_impulse.y += df.y;
        ApplyFrameImpulse(data, df.x, df.y, 0.0f);
    }
}

bool b2PrismaticJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2Position& pA = data.positions[m_islandIndexA];
    b2Position& pB = data.positions[m_islandIndexB];
    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = pB.c + rB - pA.c - rA;
    // Position passes move the bodies, so m_frame from the velocity phase no longer fits.
    const Frame f = MakeFrame(qA, d, rA, rB);

    const b2Vec2 C1(b2Dot(f.perp, d), pB.a - pA.a - m_referenceAngle);
    float linearError = b2Abs(C1.x);
    const float angularError = b2Abs(C1.y);

    bool active = false;
    float C2 = 0.0f;
    if (m_enableLimit)
    {
        const float maxCorrection = GetWorldStepValues2D().maxLinearCorrection;
        const float translation = b2Dot(f.axis, d);
        if (b2Abs(m_upperTranslation - m_lowerTranslation) < 2.0f * kLinearSlop2D)
        {
            C2 = b2Clamp(translation, -maxCorrection, maxCorrection);
            linearError = b2Max(linearError, b2Abs(translation));
            active = true;
        }
        else if (translation <= m_lowerTranslation)
        {
            // Aim a slop short of the limit so that the contact with it persists. With a lower
            // limit of 0 and a slop of 0.005, a translation of -0.1 gives -0.095, while -0.003 is
            // clamped to 0 and left alone.
            C2 = b2Clamp(translation - m_lowerTranslation + kLinearSlop2D, -maxCorrection, 0.0f);
            linearError = b2Max(linearError, m_lowerTranslation - translation);
            active = true;
        }
        else if (translation >= m_upperTranslation)
        {
            C2 = b2Clamp(translation - m_upperTranslation - kLinearSlop2D, 0.0f, maxCorrection);
            // The reported error is the full overshoot, without slop or clamping, so a large one
            // keeps the joint unsolved.
            linearError = b2Max(linearError, translation - m_upperTranslation);
            active = true;
        }
    }

    const b2Mat33 K = Matrix(f);
    b2Vec3 impulse(0.0f, 0.0f, 0.0f);
    if (active)
        impulse = K.Solve33(-b2Vec3(C1.x, C1.y, C2));
    else
    {
        // With no limit active the axis is free, so only the upper two rows are solved.
        const b2Vec2 impulse1 = K.Solve22(-C1);
        impulse.Set(impulse1.x, impulse1.y, 0.0f);
    }

    const b2Vec2 P = impulse.x * f.perp + impulse.z * f.axis;
    pA.c -= m_invMassA * P;
    pA.a -= m_invIA * (impulse.x * f.s1 + impulse.y + impulse.z * f.a1);
    pB.c += m_invMassB * P;
    pB.a += m_invIB * (impulse.x * f.s2 + impulse.y + impulse.z * f.a2);
    // True tells the caller that this joint is within tolerance; the errors were measured before
    // the correction above.
    return linearError <= kLinearSlop2D && angularError <= kAngularSlop2D;
}

b2Vec2 b2PrismaticJoint::GetReactionForce(float inv_dt) const
{
    return inv_dt * (m_impulse.x * m_frame.perp + (m_motorImpulse + m_impulse.z) * m_frame.axis);
}

float b2PrismaticJoint::GetJointTranslation() const
{
    const b2Vec2 pA = m_bodyA->GetWorldPoint(m_localAnchorA);
    const b2Vec2 pB = m_bodyB->GetWorldPoint(m_localAnchorB);
    // The axis turns with body A, so the distance is taken in A's current orientation.
    return b2Dot(pB - pA, b2Mul(m_bodyA->GetTransform().q, m_localXAxisA));
}

void b2PrismaticJoint::EnableLimit(bool flag)
{
    // Leaving early keeps the bodies asleep and the stored limit impulse intact when nothing
    // changes.
    if (flag == m_enableLimit)
        return;
    WakeBodies();
    m_enableLimit = flag;
    m_impulse.z = 0.0f;
}

void b2PrismaticJoint::SetLimits(float lower, float upper)
{
    if (lower == m_lowerTranslation && upper == m_upperTranslation)
        return;
    WakeBodies();
    m_lowerTranslation = lower;
    m_upperTranslation = upper;
    // The old impulse belonged to the old limits and must not be warm started against the new
    // ones.
    m_impulse.z = 0.0f;
}

void b2PrismaticJoint::EnableMotor(bool flag)
{
    WakeBodies();
    m_enableMotor = flag;
}

void b2PrismaticJoint::SetMotorSpeed(float speed)
{
    WakeBodies();
    m_motorSpeed = speed;
}

void b2PrismaticJoint::SetMaxMotorForce(float force)
{
    WakeBodies();
    m_maxMotorForce = force;
}
} // namespace zorva2d
