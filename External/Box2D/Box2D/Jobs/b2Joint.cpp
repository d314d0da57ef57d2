#include "External/Box2D/Box2D/Jobs/b2Joint.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Jobs/b2WheelJoint.h"

#include <box2d/b2_block_allocator.h>

#include <new>

namespace zorva2d
{
namespace
{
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

b2Joint::b2Joint(const b2JointDef* def)
    : m_type(def->type), m_bodyA(def->bodyA), m_bodyB(def->bodyB), m_collideConnected(def->collideConnected),
      m_userData(def->userData)
{
}

b2Joint* b2Joint::Create(const b2JointDef* def, b2BlockAllocator* allocator)
{
    switch (def->type)
    {
    case e_revoluteJoint:
        return Make<b2RevoluteJoint, b2RevoluteJointDef>(def, allocator);
    case e_wheelJoint:
        return Make<b2WheelJoint, b2WheelJointDef>(def, allocator);
    default:
        return nullptr;
    }
}

void b2Joint::Destroy(b2Joint* joint, b2BlockAllocator* allocator)
{
    int32 size = 0;
    switch (joint->m_type)
    {
    case e_revoluteJoint:
        size = SizeOf<b2RevoluteJoint>();
        break;
    case e_wheelJoint:
        size = SizeOf<b2WheelJoint>();
        break;
    default:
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
} // namespace zorva2d
