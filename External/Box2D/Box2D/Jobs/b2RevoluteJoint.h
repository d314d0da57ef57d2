/*
 * Keeps the joint's settings next to the solver's running totals and the values rebuilt for each
 * step. Changes made through the setters wake the bodies, and a real change of the limits also
 * drops the limit's stored impulse. The step values at the end are meaningful only after
 * InitVelocityConstraints.
 */
#pragma once
// A revolute joint: the two anchors held together, with an optional angle limit and motor.

#include "External/Box2D/Box2D/Jobs/b2Joint.h"

namespace zorva2d
{
struct b2RevoluteJointDef : b2JointDef
{
    b2RevoluteJointDef() { type = e_revoluteJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    // The angle of B minus that of A which counts as zero; limits and GetJointAngle are measured
    // from it.
    float referenceAngle = 0.0f;
    bool enableLimit = false;
    // In radians, and without effect until enableLimit is set.
    float lowerAngle = 0.0f;
    float upperAngle = 0.0f;
    bool enableMotor = false;
    float motorSpeed = 0.0f;
    // Zero by default, which leaves an enabled motor without any torque.
    float maxMotorTorque = 0.0f;
};

class b2RevoluteJoint final : public b2Joint
{
public:
    explicit b2RevoluteJoint(const b2RevoluteJointDef* def);

    b2Vec2 GetReactionForce(float inv_dt) const override;
    float GetReactionTorque(float inv_dt) const override;

    float GetReferenceAngle() const { return m_referenceAngle; }
    // Not wrapped to one turn: after two full turns it reads about 12.57 more.
    float GetJointAngle() const;
    float GetJointSpeed() const;
    bool IsLimitEnabled() const { return m_enableLimit; }
    void EnableLimit(bool flag);
    float GetLowerLimit() const { return m_lowerAngle; }
    float GetUpperLimit() const { return m_upperAngle; }
    void SetLimits(float lower, float upper);
    bool IsMotorEnabled() const { return m_enableMotor; }
    void EnableMotor(bool flag);
    float GetMotorSpeed() const { return m_motorSpeed; }
    void SetMotorSpeed(float speed);
    float GetMaxMotorTorque() const { return m_maxMotorTorque; }
    void SetMaxMotorTorque(float torque);
    const b2Vec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

private:

    b2Vec2 m_localAnchorA, m_localAnchorB;
    // The point constraint in x and y, the angle limit in z; kept between steps for warm starting.
    b2Vec3 m_impulse = b2Vec3(0.0f, 0.0f, 0.0f);
    float m_motorImpulse = 0.0f;
    bool m_enableMotor;
    float m_maxMotorTorque;
    float m_motorSpeed;
    bool m_enableLimit;
    float m_referenceAngle;
    float m_lowerAngle, m_upperAngle;

    // Arms from the centers of mass to the anchors, in world orientation.
    b2Vec2 m_rA, m_rB;
    b2Mat33 m_mass;
    // One over the summed inverse inertias, or zero if neither body can rotate.
    float m_motorMass = 0.0f;
    LimitState m_limitState = e_inactiveLimit;
};
} // namespace zorva2d
