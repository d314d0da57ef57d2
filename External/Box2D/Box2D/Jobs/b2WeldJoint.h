#pragma once
// A weld joint: the anchors held together and the relative angle held at the reference angle; with a frequency
// the angle is held by a soft spring instead.

#include "External/Box2D/Box2D/Jobs/b2Joint.h"

namespace zorva2d
{
struct b2WeldJointDef : b2JointDef
{
    b2WeldJointDef() { type = e_weldJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    float referenceAngle = 0.0f;
    float frequencyHz = 0.0f;
    float dampingRatio = 0.0f;
};

class b2WeldJoint final : public b2Joint
{
public:
    explicit b2WeldJoint(const b2WeldJointDef* def);

    b2Vec2 GetReactionForce(float inv_dt) const override { return inv_dt * b2Vec2(m_impulse.x, m_impulse.y); }
    float GetReactionTorque(float inv_dt) const override { return inv_dt * m_impulse.z; }

    float GetReferenceAngle() const { return m_referenceAngle; }
    float GetFrequency() const { return m_frequencyHz; }
    void SetFrequency(float hz) { m_frequencyHz = hz; }
    float GetDampingRatio() const { return m_dampingRatio; }
    void SetDampingRatio(float ratio) { m_dampingRatio = ratio; }

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

private:
    b2Vec2 m_localAnchorA, m_localAnchorB;
    float m_referenceAngle;
    float m_frequencyHz;
    float m_dampingRatio;
    b2Vec3 m_impulse = b2Vec3(0.0f, 0.0f, 0.0f);
    float m_gamma = 0.0f;
    float m_bias = 0.0f;
    b2Vec2 m_rA = b2Vec2(0.0f, 0.0f), m_rB = b2Vec2(0.0f, 0.0f);
    b2Mat33 m_mass;
};
} // namespace zorva2d
