/*
 * Declares the definition a wheel joint is built from and the joint itself, which keeps three
 * kinds of state: settings copied from the definition, impulses carried from step to step, and
 * solver values that InitVelocityConstraints rebuilds for SolveVelocityConstraints.
 */
#pragma once
// A wheel joint: body B's anchor slides on an axis fixed in body A, held to it by an optional spring, with an
// optional rotational motor. With the spring off the anchor slides freely along the axis.

#include "External/Box2D/Box2D/Jobs/b2Joint.h"

namespace zorva2d
{
struct b2WheelJointDef : b2JointDef
{
    b2WheelJointDef() { type = e_wheelJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    // Given in body A's frame; it may have any non-zero length, as the constructor normalizes it.
    b2Vec2 localAxisA = b2Vec2(1.0f, 0.0f);
    bool enableMotor = false;
    float maxMotorTorque = 0.0f;
    float motorSpeed = 0.0f;
    float frequencyHz = 2.0f;
    float dampingRatio = 0.7f;
};

class b2WheelJoint final : public b2Joint
{
public:
    explicit b2WheelJoint(const b2WheelJointDef* def);

    b2Vec2 GetReactionForce(float inv_dt) const override;
    float GetReactionTorque(float inv_dt) const override;

    const b2Vec2& GetLocalAxisA() const { return m_localXAxisA; }
    bool IsMotorEnabled() const { return m_enableMotor; }
    void EnableMotor(bool flag);
    float GetMotorSpeed() const { return m_motorSpeed; }
    void SetMotorSpeed(float speed);
    float GetMaxMotorTorque() const { return m_maxMotorTorque; }
    void SetMaxMotorTorque(float torque);
    float GetSpringFrequencyHz() const { return m_frequencyHz; }
    // Read at the next InitVelocityConstraints; a value of 0 or less turns the spring off and
    // drops its stored impulse.
    void SetSpringFrequencyHz(float hz) { m_frequencyHz = hz; }
    float GetSpringDampingRatio() const { return m_dampingRatio; }
    void SetSpringDampingRatio(float ratio) { m_dampingRatio = ratio; }

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

private:
    b2Vec2 m_localAnchorA, m_localAnchorB;
    b2Vec2 m_localXAxisA, m_localYAxisA;
    // Accumulated over the iterations of a step and kept afterwards for warm starting, so the
    // solver must add to them and not overwrite them.
    float m_impulse = 0.0f;
    float m_motorImpulse = 0.0f;
    float m_springImpulse = 0.0f;
    float m_maxMotorTorque;
    float m_motorSpeed;
    bool m_enableMotor;
    float m_frequencyHz;
    float m_dampingRatio;

    // World-space axes; m_ax and its lever arms are refreshed only while the spring is on.
    b2Vec2 m_ax = b2Vec2(0.0f, 0.0f), m_ay = b2Vec2(0.0f, 0.0f);
    float m_sAx = 0.0f, m_sBx = 0.0f;
    float m_sAy = 0.0f, m_sBy = 0.0f;
    float m_mass = 0.0f;
    float m_motorMass = 0.0f;
    float m_springMass = 0.0f;
    float m_bias = 0.0f;
    float m_gamma = 0.0f;
};
} // namespace zorva2d
