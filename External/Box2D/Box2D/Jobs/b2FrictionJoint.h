#pragma once
// Joints that push body B's motion towards a goal with limited force and torque: the friction joint towards
// no relative motion (top-down friction), the motor joint towards an offset pose relative to body A.

#include "External/Box2D/Box2D/Jobs/b2Joint.h"

namespace zorva2d
{
struct b2FrictionJointDef : b2JointDef
{
    b2FrictionJointDef() { type = e_frictionJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    float maxForce = 0.0f;
    float maxTorque = 0.0f;
};

struct b2MotorJointDef : b2JointDef
{
    b2MotorJointDef() { type = e_motorJoint; }
    b2Vec2 linearOffset = b2Vec2(0.0f, 0.0f);
    float angularOffset = 0.0f;
    float maxForce = 1.0f;
    float maxTorque = 1.0f;
    float correctionFactor = 0.3f;
};

// The shared part: a point impulse and an angular impulse, each clamped to the step's share of its maximum.
class b2LimitedForceJoint : public b2Joint
{
public:
    b2Vec2 GetReactionForce(float inv_dt) const override { return inv_dt * m_linearImpulse; }
    float GetReactionTorque(float inv_dt) const override { return inv_dt * m_angularImpulse; }

    float GetMaxForce() const { return m_maxForce; }
    void SetMaxForce(float force) { m_maxForce = force; }
    float GetMaxTorque() const { return m_maxTorque; }
    void SetMaxTorque(float torque) { m_maxTorque = torque; }

    // Both kinds work only on velocities.
    bool SolvePositionConstraints(const b2SolverData&) override { return true; }

protected:
    b2LimitedForceJoint(const b2JointDef* def, float maxForce, float maxTorque)
        : b2Joint(def), m_maxForce(maxForce), m_maxTorque(maxTorque)
    {
    }
    // Given the arms, sets the masses and warm-starts.
    void Prepare(const b2SolverData& data, const b2Vec2& rA, const b2Vec2& rB);
    // One iteration with the extra relative speeds the goal asks for.
    void Solve(const b2SolverData& data, float angularBias, const b2Vec2& linearBias);

    float m_maxForce;
    float m_maxTorque;
    b2Vec2 m_linearImpulse = b2Vec2(0.0f, 0.0f);
    float m_angularImpulse = 0.0f;
    b2Vec2 m_rA = b2Vec2(0.0f, 0.0f), m_rB = b2Vec2(0.0f, 0.0f);
    b2Mat22 m_linearMass;
    float m_angularMass = 0.0f;
};

class b2FrictionJoint final : public b2LimitedForceJoint
{
public:
    explicit b2FrictionJoint(const b2FrictionJointDef* def);

    const b2Vec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;

private:
    b2Vec2 m_localAnchorA, m_localAnchorB;
};

class b2MotorJoint final : public b2LimitedForceJoint
{
public:
    explicit b2MotorJoint(const b2MotorJointDef* def);

    const b2Vec2& GetLinearOffset() const { return m_linearOffset; }
    void SetLinearOffset(const b2Vec2& offset);
    float GetAngularOffset() const { return m_angularOffset; }
    void SetAngularOffset(float offset);
    float GetCorrectionFactor() const { return m_correctionFactor; }
    void SetCorrectionFactor(float factor) { m_correctionFactor = b2Clamp(factor, 0.0f, 1.0f); }

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;

private:
    b2Vec2 m_linearOffset;
    float m_angularOffset;
    float m_correctionFactor;
    b2Vec2 m_linearError = b2Vec2(0.0f, 0.0f);
    float m_angularError = 0.0f;
};
} // namespace zorva2d
