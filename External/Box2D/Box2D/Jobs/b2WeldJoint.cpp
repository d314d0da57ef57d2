/*
 * Holds two bodies together at an anchor point and at a relative angle, either rigidly or, when
 * the frequency is positive, with a damped angular spring. InitVelocityConstraints must run first
 * in a step: it caches the arms, the effective mass and the spring terms that
 * SolveVelocityConstraints reads, and applies last step's impulse. Velocity solving adds to
 * m_impulse, which also seeds the next step. SolvePositionConstraints works from the current
 * positions instead and reports whether the remaining error is small enough.
 */
#include "External/Box2D/Box2D/Jobs/b2WeldJoint.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"

namespace zorva2d
{
b2WeldJoint::b2WeldJoint(const b2WeldJointDef* def)
    : b2Joint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_referenceAngle(def->referenceAngle), m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio)
{
}

void b2WeldJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const float aA = data.positions[m_islandIndexA].a;
    const float aB = data.positions[m_islandIndexB].a;
    b2Velocity& A = data.velocities[m_islandIndexA];
    b2Velocity& B = data.velocities[m_islandIndexB];
    const b2Rot qA(aA), qB(aB);
    m_rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(qB, m_localAnchorB - m_localCenterB);

    const b2Mat33 K = PointAngleMatrix(m_rA, m_rB);
    m_gamma = 0.0f;
    m_bias = 0.0f;
    if (m_frequencyHz > 0.0f)
    {
        K.GetInverse22(&m_mass);
        float invM = m_invIA + m_invIB;
        // If neither body can rotate, invM is 0, so m, k, d, gamma and bias all become 0 and the
        // spring applies no angular impulse instead of dividing by zero.
        const float m = invM > 0.0f ? 1.0f / invM : 0.0f;
        const float C = aB - aA - m_referenceAngle;
        const float omega = 2.0f * b2_pi * m_frequencyHz;
        const float d = 2.0f * m * m_dampingRatio * omega;
        const float k = m * omega * omega;
        const float h = data.step.dt;
        // With invM = 1, h = 0.1, k = 100, d = 0 and C = 0.2, gamma is 1 / (0.1 * 10) = 1, bias is
        // 0.2 * 0.1 * 100 * 1 = 2 and ez.z is 1 / (1 + 1) = 0.5.
        m_gamma = h * (d + h * k);
        m_gamma = m_gamma != 0.0f ? 1.0f / m_gamma : 0.0f;
        m_bias = C * h * k * m_gamma;
        invM += m_gamma;
        // Must come after GetInverse22, which writes the same matrix.
        m_mass.ez.z = invM != 0.0f ? 1.0f / invM : 0.0f;
    }
    else if (K.ez.z == 0.0f)
        K.GetInverse22(&m_mass);
    else
        K.GetSymInverse33(&m_mass);

    if (data.step.warmStarting)
    {
        // The stored impulse belongs to the previous step's length, so it is rescaled before being
        // reused as the first guess.
        m_impulse *= data.step.dtRatio;
        const b2Vec2 P(m_impulse.x, m_impulse.y);
        ApplyImpulse(A.v, A.w, B.v, B.w, P, b2Cross(m_rA, P) + m_impulse.z, b2Cross(m_rB, P) + m_impulse.z);
    }
    else
        m_impulse.SetZero();
}

void b2WeldJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Velocity& A = data.velocities[m_islandIndexA];
    b2Velocity& B = data.velocities[m_islandIndexB];
    if (m_frequencyHz > 0.0f)
    {
        const float Cdot2 = B.w - A.w;
        // The gamma term uses the impulse accumulated so far, so the spring yields more as it
        // pushes harder.
        const float impulse2 = -m_mass.ez.z * (Cdot2 + m_bias + m_gamma * m_impulse.z);
        m_impulse.z += impulse2;
        A.w -= m_invIA * impulse2;
        B.w += m_invIB * impulse2;

        // Reads the angular velocities just changed by the spring, so the point constraint is
        // solved last and has the final say.
        const b2Vec2 Cdot1 = B.v + b2Cross(B.w, m_rB) - A.v - b2Cross(A.w, m_rA);
        const b2Vec2 impulse1 = -b2Mul22(m_mass, Cdot1);
        m_impulse.x += impulse1.x;
        m_impulse.y += impulse1.y;
        ApplyImpulse(A.v, A.w, B.v, B.w, impulse1, b2Cross(m_rA, impulse1), b2Cross(m_rB, impulse1));
    }
    else
    {
        const b2Vec2 Cdot1 = B.v + b2Cross(B.w, m_rB) - A.v - b2Cross(A.w, m_rA);
        const b2Vec3 Cdot(Cdot1.x, Cdot1.y, B.w - A.w);
        const b2Vec3 impulse = -b2Mul(m_mass, Cdot);
        m_impulse += impulse;
        const b2Vec2 P(impulse.x, impulse.y);
        ApplyImpulse(A.v, A.w, B.v, B.w, P, b2Cross(m_rA, P) + impulse.z, b2Cross(m_rB, P) + impulse.z);
    }
}

bool b2WeldJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2Position& pA = data.positions[m_islandIndexA];
    b2Position& pB = data.positions[m_islandIndexB];
    const b2Rot qA(pA.a), qB(pB.a);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Mat33 K = PointAngleMatrix(rA, rB);

    const b2Vec2 C1 = pB.c + rB - pA.c - rA;
    const float positionError = C1.Length();
    float angularError = 0.0f;
    b2Vec3 impulse(0.0f, 0.0f, 0.0f);
    if (m_frequencyHz > 0.0f)
    {
        // Only the anchor gap is corrected here; angularError stays 0, so it cannot hold back the
        // result.
        const b2Vec2 P = -K.Solve22(C1);
        impulse.Set(P.x, P.y, 0.0f);
        // The spring's angle is left to its soft velocity constraint.
        pA.a -= m_invIA * b2Cross(rA, P);
        pB.a += m_invIB * b2Cross(rB, P);
    }
    else
    {
        const float C2 = pB.a - pA.a - m_referenceAngle;
        angularError = b2Abs(C2);
        // Without angular mass the 3x3 system cannot be solved, so only the point part is
        // corrected.
        if (K.ez.z > 0.0f)
            impulse = -K.Solve33(b2Vec3(C1.x, C1.y, C2));
        else
        {
            const b2Vec2 P = -K.Solve22(C1);
            impulse.Set(P.x, P.y, 0.0f);
        }
        const b2Vec2 P(impulse.x, impulse.y);
        pA.a -= m_invIA * (b2Cross(rA, P) + impulse.z);
        pB.a += m_invIB * (b2Cross(rB, P) + impulse.z);
    }
    const b2Vec2 P(impulse.x, impulse.y);
    pA.c -= m_invMassA * P;
    pB.c += m_invMassB * P;
    return positionError <= kLinearSlop2D && angularError <= kAngularSlop2D;
}
} // namespace zorva2d
