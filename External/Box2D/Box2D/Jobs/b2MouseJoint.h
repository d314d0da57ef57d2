/*
 * Holds the spring's settings, the impulse gathered by the solver and the values rebuilt for each
 * step. The setters for force, frequency and damping just store their value, which the solver
 * picks up when it next runs, while SetTarget can also wake body B.
 */
#pragma once
// A mouse joint: a soft spring of limited force pulling an anchor on body B towards a world target. Body A only
// completes the pair (the ground body).

#include "External/Box2D/Box2D/Jobs/b2Joint.h"

namespace zorva2d
{
struct b2MouseJointDef : b2JointDef
{
    b2MouseJointDef() { type = e_mouseJoint; }
    b2Vec2 target = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    // The default of zero leaves the spring no impulse to pull with, so a user has to set it.
    float maxForce = 0.0f;
    float frequencyHz = 5.0f;
    float dampingRatio = 0.7f;
};

class b2MouseJoint final : public b2Joint
{
public:
    explicit b2MouseJoint(const b2MouseJointDef* def);

    b2Vec2 GetReactionForce(float inv_dt) const override { return inv_dt * m_impulse; }
    // The pull acts at a point and holds no angle, so there is no torque to report.
    float GetReactionTorque(float) const override { return 0.0f; }

    const b2Vec2& GetTarget() const { return m_targetA; }
    void SetTarget(const b2Vec2& target);
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }
    float GetMaxForce() const { return m_maxForce; }
    void SetMaxForce(float force) { m_maxForce = force; }
    float GetFrequency() const { return m_frequencyHz; }
    void SetFrequency(float hz) { m_frequencyHz = hz; }
    float GetDampingRatio() const { return m_dampingRatio; }
    void SetDampingRatio(float ratio) { m_dampingRatio = ratio; }

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    // The spring's position error is already fed into the velocity solve as m_C, so nothing is
    // left to correct here.
    bool SolvePositionConstraints(const b2SolverData&) override { return true; }

private:
    b2Vec2 m_targetA;
    b2Vec2 m_localAnchorB;
    float m_maxForce;
    float m_frequencyHz;
    float m_dampingRatio;
    b2Vec2 m_impulse = b2Vec2(0.0f, 0.0f);
    // From here on, values valid for the current step, written by InitVelocityConstraints.
    b2Vec2 m_rB = b2Vec2(0.0f, 0.0f);
    b2Vec2 m_C = b2Vec2(0.0f, 0.0f);
    b2Mat22 m_mass;
    float m_gamma = 0.0f;
};
} // namespace zorva2d
