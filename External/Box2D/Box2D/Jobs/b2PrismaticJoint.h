#pragma once
// A prismatic joint: body B slides along an axis fixed in body A without turning relative to it, with an
// optional translation limit and a linear motor.

#include "External/Box2D/Box2D/Jobs/b2Joint.h"

namespace zorva2d
{
struct b2PrismaticJointDef : b2JointDef
{
    b2PrismaticJointDef() { type = e_prismaticJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAxisA = b2Vec2(1.0f, 0.0f);
    float referenceAngle = 0.0f;
    bool enableLimit = false;
    float lowerTranslation = 0.0f;
    float upperTranslation = 0.0f;
    bool enableMotor = false;
    float maxMotorForce = 0.0f;
    float motorSpeed = 0.0f;
};

class b2PrismaticJoint final : public b2Joint
{
public:
    explicit b2PrismaticJoint(const b2PrismaticJointDef* def);

    b2Vec2 GetReactionForce(float inv_dt) const override;
    float GetReactionTorque(float inv_dt) const override { return inv_dt * m_impulse.y; }

    const b2Vec2& GetLocalAxisA() const { return m_localXAxisA; }
    float GetReferenceAngle() const { return m_referenceAngle; }
    // Body B's anchor along the axis from body A's.
    float GetJointTranslation() const;
    bool IsLimitEnabled() const { return m_enableLimit; }
    void EnableLimit(bool flag);
    float GetLowerLimit() const { return m_lowerTranslation; }
    float GetUpperLimit() const { return m_upperTranslation; }
    void SetLimits(float lower, float upper);
    bool IsMotorEnabled() const { return m_enableMotor; }
    void EnableMotor(bool flag);
    float GetMotorSpeed() const { return m_motorSpeed; }
    void SetMotorSpeed(float speed);
    float GetMaxMotorForce() const { return m_maxMotorForce; }
    void SetMaxMotorForce(float force);

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

private:
    // The axis and perpendicular with their arm terms for the bodies' current pose.
    struct Frame
    {
        b2Vec2 axis, perp;
        float a1, a2, s1, s2;
    };
    Frame MakeFrame(const b2Rot& qA, const b2Vec2& d, const b2Vec2& rA, const b2Vec2& rB) const;
    // The constraint matrix of the perpendicular, the angle and (third row) the axis.
    b2Mat33 Matrix(const Frame& f) const;
    void ApplyFrameImpulse(const b2SolverData& data, float perp, float angular, float along) const;

    b2Vec2 m_localAnchorA, m_localAnchorB;
    b2Vec2 m_localXAxisA, m_localYAxisA;
    float m_referenceAngle;
    b2Vec3 m_impulse = b2Vec3(0.0f, 0.0f, 0.0f);
    float m_motorImpulse = 0.0f;
    float m_lowerTranslation, m_upperTranslation;
    float m_maxMotorForce;
    float m_motorSpeed;
    bool m_enableLimit;
    bool m_enableMotor;
    LimitState m_limitState = e_inactiveLimit;

    Frame m_frame{};
    b2Mat33 m_K;
    float m_motorMass = 0.0f;
};
} // namespace zorva2d
