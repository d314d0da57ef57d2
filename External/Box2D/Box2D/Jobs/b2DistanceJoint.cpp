/*
 * Holds two anchor points at a set distance, or within a maximum one, by impulses along the line
 * between them. Each step, InitVelocityConstraints loads the line and its effective mass and
 * applies the last step's impulse; the velocity passes then add to m_impulse, and the position
 * passes remove the remaining error. The shared base does the geometry and applies the impulses,
 * while each joint decides the size of the impulse and which error counts. The initialisation must
 * run first, since both kinds of pass read the m_mass it sets.
 */
#include "External/Box2D/Box2D/Jobs/b2DistanceJoint.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"

namespace zorva2d
{
float b2LengthJoint::LoadLine(const b2SolverData& data)
{
    const b2Position& pA = data.positions[m_islandIndexA];
    const b2Position& pB = data.positions[m_islandIndexB];
    const b2Rot qA(pA.a), qB(pB.a);
    m_rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    m_u = pB.c + m_rB - pA.c - m_rA;
    const float length = m_u.Length();
    // Dividing by a length near zero would give a wild direction. A zero line turns every impulse
    // along it into a zero vector instead.
    if (length > kLinearSlop2D)
        m_u *= 1.0f / length;
    else
        m_u.Set(0.0f, 0.0f);
    return length;
}

// The cross terms add how readily each body turns under a pull on its anchor. With inverse masses
// of 1 and pulls through both centres the sum is 2, so callers store a mass of 0.5.
float b2LengthJoint::LineInverseMass() const
{
    const float crAu = b2Cross(m_rA, m_u);
    const float crBu = b2Cross(m_rB, m_u);
    return m_invMassA + m_invIA * crAu * crAu + m_invMassB + m_invIB * crBu * crBu;
}

void b2LengthJoint::WarmStart(const b2SolverData& data)
{
    if (data.step.warmStarting)
    {
        // The stored impulse belongs to a step of possibly different length, so it is scaled
        // before it is reused as the first guess.
        m_impulse *= data.step.dtRatio;
        ApplyLineImpulse(data, m_impulse);
    }
    else
        m_impulse = 0.0f;
}

float b2LengthJoint::LineSpeed(const b2SolverData& data) const
{
    const b2Velocity& A = data.velocities[m_islandIndexA];
    const b2Velocity& B = data.velocities[m_islandIndexB];
    const b2Vec2 vpA = A.v + b2Cross(A.w, m_rA);
    const b2Vec2 vpB = B.v + b2Cross(B.w, m_rB);
    return b2Dot(m_u, vpB - vpA);
}

void b2LengthJoint::ApplyLineImpulse(const b2SolverData& data, float impulse)
{
    b2Velocity& A = data.velocities[m_islandIndexA];
    b2Velocity& B = data.velocities[m_islandIndexB];
    const b2Vec2 P = impulse * m_u;
    ApplyImpulse(A.v, A.w, B.v, B.w, P, b2Cross(m_rA, P), b2Cross(m_rB, P));
}

// Arms and line are rebuilt from the current positions because every pass moves the bodies, but
// m_mass is kept from the start of the step. A stretched line gives a positive error and so a
// negative impulse, which draws the anchors together.
float b2LengthJoint::CorrectPositions(const b2SolverData& data, float (*error)(float, float), float target)
{
    b2Position& pA = data.positions[m_islandIndexA];
    b2Position& pB = data.positions[m_islandIndexB];
    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    b2Vec2 u = pB.c + rB - pA.c - rA;
    const float length = u.Normalize();
    const float C = error(length, target);
    const float impulse = -m_mass * C;
    const b2Vec2 P = impulse * u;
    pA.c -= m_invMassA * P;
    pA.a -= m_invIA * b2Cross(rA, P);
    pB.c += m_invMassB * P;
    pB.a += m_invIB * b2Cross(rB, P);
    return length;
}

b2DistanceJoint::b2DistanceJoint(const b2DistanceJointDef* def)
    : b2LengthJoint(def, def->localAnchorA, def->localAnchorB), m_length(def->length),
      m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio)
{
}

void b2DistanceJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const float length = LoadLine(data);
    float invMass = LineInverseMass();
    // The sum is zero when neither body can be moved; a zero mass then makes every impulse zero.
    m_mass = invMass != 0.0f ? 1.0f / invMass : 0.0f;

    if (m_frequencyHz > 0.0f)
    {
        // A soft constraint: the spring's stiffness and damping as a bias and a softness.
        const float C = length - m_length;
        const float omega = 2.0f * b2_pi * m_frequencyHz;
        // Damping and stiffness are derived from the rigid mass, so they must be computed before
        // m_mass is replaced by the softened one below.
        const float d = 2.0f * m_mass * m_dampingRatio * omega;
        const float k = m_mass * omega * omega;
        const float h = data.step.dt;
        // With a rigid mass of 1, omega 6, no damping and a step of 1/60, k is 36 and h * h * k is
        // 0.01. So m_gamma becomes 100, the bias C / h, and the softened mass 1/101.
        m_gamma = h * (d + h * k);
        m_gamma = m_gamma != 0.0f ? 1.0f / m_gamma : 0.0f;
        m_bias = C * h * k * m_gamma;
        invMass += m_gamma;
        m_mass = invMass != 0.0f ? 1.0f / invMass : 0.0f;
    }
    else
    {
        m_gamma = 0.0f;
        m_bias = 0.0f;
    }
    WarmStart(data);
}

void b2DistanceJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    const float Cdot = LineSpeed(data);
    // The m_gamma term yields in proportion to the impulse gathered so far, so m_impulse must be
    // read before this pass is added. For a rigid joint both extra terms are zero.
    const float impulse = -m_mass * (Cdot + m_bias + m_gamma * m_impulse);
    m_impulse += impulse;
    ApplyLineImpulse(data, impulse);
}

bool b2DistanceJoint::SolvePositionConstraints(const b2SolverData& data)
{
    // A spring is left to its soft velocity constraint.
    if (m_frequencyHz > 0.0f)
        return true;
    // The error is clamped both ways so that one pass cannot move the bodies too far; a large
    // error is worked off over several passes.
    const float length = CorrectPositions(
        data,
        [](float current, float target)
        {
            const float limit = GetWorldStepValues2D().maxLinearCorrection;
            return b2Clamp(current - target, -limit, limit);
        },
        m_length);
    return b2Abs(length - m_length) < kLinearSlop2D;
}

b2RopeJoint::b2RopeJoint(const b2RopeJointDef* def)
    : b2LengthJoint(def, def->localAnchorA, def->localAnchorB), m_maxLength(def->maxLength)
{
}

void b2RopeJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    m_length = LoadLine(data);
    // With m_mass and m_impulse at zero, the later velocity and position passes run but change
    // nothing.
    if (m_length <= kLinearSlop2D)
    {
        // Anchors together: no direction to pull along.
        m_mass = 0.0f;
        m_impulse = 0.0f;
        return;
    }
    const float invMass = LineInverseMass();
    m_mass = invMass != 0.0f ? 1.0f / invMass : 0.0f;
    WarmStart(data);
}

void b2RopeJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    // With a maximum of 2, a length of 1.9 and inv_dt 60, the slack allows 6 units of speed.
    // Anchors parting at 4 give Cdot -2 and no pull; at 9 they give 3, and the pull takes off just
    // that excess.
    const float C = m_length - m_maxLength;
    float Cdot = LineSpeed(data);
    // Slack: the anchors may close the gap within this step, no faster.
    if (C < 0.0f)
        Cdot += data.step.inv_dt * C;
    const float old = m_impulse;
    // The running total is clamped, not the single change, so a later pass can give back some pull
    // while the total never pushes.
    m_impulse = b2Min(0.0f, m_impulse - m_mass * Cdot);
    ApplyLineImpulse(data, m_impulse - old);
}

bool b2RopeJoint::SolvePositionConstraints(const b2SolverData& data)
{
    const float length = CorrectPositions(
        data,
        [](float current, float target)
        { return b2Clamp(current - target, 0.0f, GetWorldStepValues2D().maxLinearCorrection); },
        m_maxLength);
    // A one-sided test: any slack length passes.
    return length - m_maxLength < kLinearSlop2D;
}
} // namespace zorva2d
