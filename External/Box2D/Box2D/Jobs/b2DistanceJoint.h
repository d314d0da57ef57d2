#pragma once
// Distance joints: the distance joint holds its anchors at a length, rigidly or as a soft spring; the rope joint
// only keeps them from going further apart than a maximum length.

#include "External/Box2D/Box2D/Jobs/b2Joint.h"

namespace zorva2d
{
struct b2DistanceJointDef : b2JointDef
{
    b2DistanceJointDef() { type = e_distanceJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    float length = 1.0f;
    float frequencyHz = 0.0f;
    float dampingRatio = 0.0f;
};

struct b2RopeJointDef : b2JointDef
{
    b2RopeJointDef() { type = e_ropeJoint; }
    b2Vec2 localAnchorA = b2Vec2(-1.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(1.0f, 0.0f);
    float maxLength = 0.0f;
};

// What both kinds share: the anchors and the impulse along the line between them.
class b2LengthJoint : public b2Joint
{
public:
    b2Vec2 GetReactionForce(float inv_dt) const override { return (inv_dt * m_impulse) * m_u; }
    float GetReactionTorque(float) const override { return 0.0f; }
    const b2Vec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }

protected:
    b2LengthJoint(const b2JointDef* def, const b2Vec2& localAnchorA, const b2Vec2& localAnchorB)
        : b2Joint(def), m_localAnchorA(localAnchorA), m_localAnchorB(localAnchorB)
    {
    }
    // Sets the arms and the unit line from A's anchor to B's; returns the anchors' distance.
    float LoadLine(const b2SolverData& data);
    // The line's effective mass (not inverted).
    float LineInverseMass() const;
    void WarmStart(const b2SolverData& data);
    // The relative speed of the anchors along the line.
    float LineSpeed(const b2SolverData& data) const;
    void ApplyLineImpulse(const b2SolverData& data, float impulse);
    // Moves the bodies by a position impulse along the current line; returns the anchors' distance before it.
    float CorrectPositions(const b2SolverData& data, float (*error)(float length, float target), float target);

    b2Vec2 m_localAnchorA, m_localAnchorB;
    float m_impulse = 0.0f;
    b2Vec2 m_u = b2Vec2(0.0f, 0.0f);
    b2Vec2 m_rA = b2Vec2(0.0f, 0.0f), m_rB = b2Vec2(0.0f, 0.0f);
    float m_mass = 0.0f;
};

class b2DistanceJoint final : public b2LengthJoint
{
public:
    explicit b2DistanceJoint(const b2DistanceJointDef* def);

    float GetLength() const { return m_length; }
    void SetLength(float length) { m_length = length; }
    float GetFrequency() const { return m_frequencyHz; }
    void SetFrequency(float hz) { m_frequencyHz = hz; }
    float GetDampingRatio() const { return m_dampingRatio; }
    void SetDampingRatio(float ratio) { m_dampingRatio = ratio; }

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

private:
    float m_length;
    float m_frequencyHz;
    float m_dampingRatio;
    float m_gamma = 0.0f;
    float m_bias = 0.0f;
};

class b2RopeJoint final : public b2LengthJoint
{
public:
    explicit b2RopeJoint(const b2RopeJointDef* def);

    float GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(float length) { m_maxLength = length; }

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

private:
    float m_maxLength;
    float m_length = 0.0f;
};
} // namespace zorva2d
