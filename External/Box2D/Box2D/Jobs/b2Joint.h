#pragma once
// Joints of the engine's 2D world: the base the island solves through, the edges that tie joints to their
// bodies, and the factory over the joint kinds. The kinds are numbered as stored data and scripts know them.

#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

class b2BlockAllocator;

namespace zorva2d
{
class b2Body;
class b2Joint;

enum b2JointType
{
    e_unknownJoint = 0,
    e_revoluteJoint = 1,
    e_prismaticJoint = 2,
    e_distanceJoint = 3,
    e_mouseJoint = 5,
    e_wheelJoint = 7,
    e_weldJoint = 8,
    e_frictionJoint = 9,
    e_ropeJoint = 10,
    e_motorJoint = 11
};

// The owner of a joint (the joint component); told when the world destroys the joint with one of its bodies.
class b2JointOwner
{
public:
    virtual void OnJointDestroyedWithBody(b2Joint* joint) = 0;

protected:
    ~b2JointOwner() = default;
};

struct b2JointDef
{
    b2JointType type = e_unknownJoint;
    b2JointOwner* userData = nullptr;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    bool collideConnected = false;
};

// Links a joint into each body's joint list; `other` is the joint's other body.
struct b2JointEdge
{
    b2Body* other = nullptr;
    b2Joint* joint = nullptr;
    b2JointEdge* prev = nullptr;
    b2JointEdge* next = nullptr;
};

class b2Joint
{
public:
    b2JointType GetType() const { return m_type; }
    b2Body* GetBodyA() const { return m_bodyA; }
    b2Body* GetBodyB() const { return m_bodyB; }
    b2JointOwner* GetUserData() const { return m_userData; }
    bool GetCollideConnected() const { return m_collideConnected; }
    b2Joint* GetNext() { return m_next; }

    // The constraint's force and torque over the last step, given its inverse length.
    virtual b2Vec2 GetReactionForce(float inv_dt) const = 0;
    virtual float GetReactionTorque(float inv_dt) const = 0;

    static b2Joint* Create(const b2JointDef* def, b2BlockAllocator* allocator);
    static void Destroy(b2Joint* joint, b2BlockAllocator* allocator);

    // The island's calls. The island copies its bodies' indices in before it clears them on the bodies.
    virtual void InitVelocityConstraints(const b2SolverData& data) = 0;
    virtual void SolveVelocityConstraints(const b2SolverData& data) = 0;
    // True when the position error is within the slop.
    virtual bool SolvePositionConstraints(const b2SolverData& data) = 0;

    b2JointType m_type;
    b2Joint* m_prev = nullptr;
    b2Joint* m_next = nullptr;
    b2JointEdge m_edgeA;
    b2JointEdge m_edgeB;
    b2Body* m_bodyA;
    b2Body* m_bodyB;
    int32 m_index = 0;
    bool m_islandFlag = false;
    bool m_collideConnected;
    b2JointOwner* m_userData;
    int32 m_islandIndexA = -1;
    int32 m_islandIndexB = -1;

protected:
    explicit b2Joint(const b2JointDef* def);
    virtual ~b2Joint() = default;

    // What every kind's velocity set-up reads of its bodies.
    void LoadBodies();
    // Live setters wake both bodies so that a sleeping pair feels the change.
    void WakeBodies();
    // The matrix (not inverted) of a point constraint at arms rA and rB.
    b2Mat22 PointMatrix(const b2Vec2& rA, const b2Vec2& rB) const;
    // The same with the relative angle as the third row (not inverted).
    b2Mat33 PointAngleMatrix(const b2Vec2& rA, const b2Vec2& rB) const;
    enum LimitState
    {
        e_inactiveLimit,
        e_atLowerLimit,
        e_atUpperLimit,
        e_equalLimits
    };
    // Where `value` stands against a limit; leaving a side, or the limit going inactive, clears the limit's
    // accumulated impulse. Limits closer than `tolerance` hold the value at one place.
    static LimitState NextLimitState(LimitState state, float value, float lower, float upper, float tolerance,
                                     float& limitImpulse);
    // An accumulated impulse clamped in length to maxImpulse; returns the change this iteration made.
    static b2Vec2 ClampAccumulated(b2Vec2& accumulated, const b2Vec2& impulse, float maxImpulse)
    {
        const b2Vec2 old = accumulated;
        accumulated += impulse;
        if (accumulated.LengthSquared() > maxImpulse * maxImpulse)
        {
            accumulated.Normalize();
            accumulated *= maxImpulse;
        }
        return accumulated - old;
    }
    // The linear impulse P on both bodies (body A takes its negative) with the angular impulses LA and LB.
    void ApplyImpulse(b2Vec2& vA, float& wA, b2Vec2& vB, float& wB, const b2Vec2& P, float LA, float LB) const
    {
        vA -= m_invMassA * P;
        wA -= m_invIA * LA;
        vB += m_invMassB * P;
        wB += m_invIB * LB;
    }
    // A rotational motor towards `speed`, its accumulated impulse clamped to the step's share of the torque.
    void SolveMotor(float& wA, float& wB, float speed, float maxImpulse, float motorMass, float& accumulated) const
    {
        const float old = accumulated;
        accumulated = b2Clamp(accumulated - motorMass * (wB - wA - speed), -maxImpulse, maxImpulse);
        const float impulse = accumulated - old;
        wA -= m_invIA * impulse;
        wB += m_invIB * impulse;
    }
    b2Vec2 m_localCenterA, m_localCenterB;
    float m_invMassA, m_invMassB;
    float m_invIA, m_invIB;
};
} // namespace zorva2d
