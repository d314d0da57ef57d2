/*
 * Creates and destroys joints of each supported kind in memory from a block allocator, and holds
 * the arithmetic the kinds share. Create and Destroy both switch on the joint type, so a new kind
 * needs a case in each. A joint's solver data starts with LoadBodies, which copies mass data from
 * its two bodies; the matrix builders then read those copies and not the bodies.
 */
#include "External/Box2D/Box2D/Jobs/b2Joint.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2DistanceJoint.h"
#include "External/Box2D/Box2D/Jobs/b2FrictionJoint.h"
#include "External/Box2D/Box2D/Jobs/b2MouseJoint.h"
#include "External/Box2D/Box2D/Jobs/b2PrismaticJoint.h"
#include "External/Box2D/Box2D/Jobs/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Jobs/b2WeldJoint.h"
#include "External/Box2D/Box2D/Jobs/b2WheelJoint.h"

#include <box2d/b2_block_allocator.h>

#include <new>

namespace zorva2d
{
namespace
{
// The cast is unchecked, so the definition's type field must agree with its real class; a mismatch
// would read fields that are not there.
template <class Joint, class Def> b2Joint* Make(const b2JointDef* def, b2BlockAllocator* allocator)
{
    void* memory = allocator->Allocate(int32(sizeof(Joint)));
    return new (memory) Joint(static_cast<const Def*>(def));
}

template <class Joint> int32 SizeOf()
{
    return int32(sizeof(Joint));
}
} // namespace

// The inverse masses and inertias get no value here; they are unset until LoadBodies runs.
b2Joint::b2Joint(const b2JointDef* def)
    : m_type(def->type), m_bodyA(def->bodyA), m_bodyB(def->bodyB), m_collideConnected(def->collideConnected),
      m_userData(def->userData)
{
}

// Linking the joint into its bodies' edge lists is left to the caller. An unlisted type allocates
// nothing and gives null.
b2Joint* b2Joint::Create(const b2JointDef* def, b2BlockAllocator* allocator)
{
    switch (def->type)
    {
    case e_revoluteJoint:
        return Make<b2RevoluteJoint, b2RevoluteJointDef>(def, allocator);
    case e_prismaticJoint:
        return Make<b2PrismaticJoint, b2PrismaticJointDef>(def, allocator);
    case e_distanceJoint:
        return Make<b2DistanceJoint, b2DistanceJointDef>(def, allocator);
    case e_mouseJoint:
        return Make<b2MouseJoint, b2MouseJointDef>(def, allocator);
    case e_wheelJoint:
        return Make<b2WheelJoint, b2WheelJointDef>(def, allocator);
    case e_weldJoint:
        return Make<b2WeldJoint, b2WeldJointDef>(def, allocator);
    case e_frictionJoint:
        return Make<b2FrictionJoint, b2FrictionJointDef>(def, allocator);
    case e_ropeJoint:
        return Make<b2RopeJoint, b2RopeJointDef>(def, allocator);
    case e_motorJoint:
        return Make<b2MotorJoint, b2MotorJointDef>(def, allocator);
    default:
        return nullptr;
    }
}

void b2Joint::Destroy(b2Joint* joint, b2BlockAllocator* allocator)
{
    // The allocator is told the size on Free, so it must be that of the concrete kind, as Make
    // requested it. It is worked out before the destructor runs, since m_type may not be read
    // afterwards.
    int32 size = 0;
    switch (joint->m_type)
    {
    case e_revoluteJoint:
        size = SizeOf<b2RevoluteJoint>();
        break;
    case e_prismaticJoint:
        size = SizeOf<b2PrismaticJoint>();
        break;
    case e_distanceJoint:
        size = SizeOf<b2DistanceJoint>();
        break;
    case e_mouseJoint:
        size = SizeOf<b2MouseJoint>();
        break;
    case e_wheelJoint:
        size = SizeOf<b2WheelJoint>();
        break;
    case e_weldJoint:
        size = SizeOf<b2WeldJoint>();
        break;
    case e_frictionJoint:
        size = SizeOf<b2FrictionJoint>();
        break;
    case e_ropeJoint:
        size = SizeOf<b2RopeJoint>();
        break;
    case e_motorJoint:
        size = SizeOf<b2MotorJoint>();
        break;
    default:
        // An unlisted type is neither destructed nor freed.
        return;
    }
    joint->~b2Joint();
    allocator->Free(joint, size);
}

void b2Joint::LoadBodies()
{
    m_localCenterA = m_bodyA->m_sweep.localCenter;
    m_localCenterB = m_bodyB->m_sweep.localCenter;
    m_invMassA = m_bodyA->m_invMass;
    m_invMassB = m_bodyB->m_invMass;
    m_invIA = m_bodyA->m_invI;
    m_invIB = m_bodyB->m_invI;
}

void b2Joint::WakeBodies()
{
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
}

// With all inverse masses and inertias 1, rA = (1, 0) and rB = (-1, 0), the diagonal is 2 and 4
// and the rest 0. If all four inverses are zero, so is the matrix, and it cannot be inverted.
b2Mat22 b2Joint::PointMatrix(const b2Vec2& rA, const b2Vec2& rB) const
{
    const float mA = m_invMassA, mB = m_invMassB;
    const float iA = m_invIA, iB = m_invIB;
    b2Mat22 K;
    K.ex.x = mA + mB + iA * rA.y * rA.y + iB * rB.y * rB.y;
    K.ex.y = -iA * rA.x * rA.y - iB * rB.x * rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = mA + mB + iA * rA.x * rA.x + iB * rB.x * rB.x;
    return K;
}

b2Mat33 b2Joint::PointAngleMatrix(const b2Vec2& rA, const b2Vec2& rB) const
{
    const float mA = m_invMassA, mB = m_invMassB;
    const float iA = m_invIA, iB = m_invIB;
    b2Mat33 K;
    K.ex.x = mA + mB + rA.y * rA.y * iA + rB.y * rB.y * iB;
    K.ey.x = -rA.y * rA.x * iA - rB.y * rB.x * iB;
    K.ez.x = -rA.y * iA - rB.y * iB;
    K.ex.y = K.ey.x;
    K.ey.y = mA + mB + rA.x * rA.x * iA + rB.x * rB.x * iB;
    K.ez.y = rA.x * iA + rB.x * iB;
    K.ex.z = K.ez.x;
    K.ey.z = K.ez.y;
    // When neither body can rotate, both inertias are zero and so are the whole third row and
    // column, leaving the matrix singular.
    K.ez.z = iA + iB;
    return K;
}

b2Joint::LimitState b2Joint::NextLimitState(LimitState state, float value, float lower, float upper, float tolerance,
                                            float& limitImpulse)
{
    // Tested first, so near-equal limits win over either side, and the accumulated impulse is kept
    // whatever the former state.
    if (b2Abs(upper - lower) < tolerance)
        return e_equalLimits;
    if (value <= lower)
    {
        // Staying on the same side keeps the impulse for the next step. With limits 0 and 1, a
        // value of -0.1 keeps it if the state was already lower, and clears it if it was upper or
        // inactive.
        if (state != e_atLowerLimit)
            limitImpulse = 0.0f;
        return e_atLowerLimit;
    }
    if (value >= upper)
    {
        if (state != e_atUpperLimit)
            limitImpulse = 0.0f;
        return e_atUpperLimit;
    }
    limitImpulse = 0.0f;
    return e_inactiveLimit;
}
} // namespace zorva2d
