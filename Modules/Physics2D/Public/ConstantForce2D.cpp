/*
 * Applies a steady push to the body beside the component once per fixed step. The base class links
 * itself into the fixed behaviour list on AddToManager and out on RemoveFromManager, so
 * FixedUpdate reaches the body only between those two calls. The values come from loading, Reset
 * or the setters, and CheckConsistency zeroes those that are not finite.
 */
#include "Modules/Physics2D/Public/ConstantForce2D.h"

#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cmath>

ZORVA_IMPLEMENT_OBJECT(PhysicsUpdateBehaviour2D, 246, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT(ConstantForce2D, 247, kTypeNoFlags)

namespace
{
constexpr int kFixedUpdateOrder = -1;
constexpr float kDegreesToRadians = 0.017453292f;

// One bad component drops the whole vector: (3, NaN) becomes (0, 0), not (3, 0), so no half of a
// broken direction survives.
Vector2f FiniteOrZero(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) ? v : Vector2f(0.0f, 0.0f);
}
} // namespace

PhysicsUpdateBehaviour2D::PhysicsUpdateBehaviour2D(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_FixedUpdateNode(this)
{
}

// Nothing serialized of its own.
template <class TransferFunction> void PhysicsUpdateBehaviour2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void PhysicsUpdateBehaviour2D::AddToManager()
{
    GetFixedBehaviourManager().LinkIntoOrderList(m_FixedUpdateNode, kFixedUpdateOrder);
}

void PhysicsUpdateBehaviour2D::RemoveFromManager()
{
    GetFixedBehaviourManager().UnlinkFromList(m_FixedUpdateNode);
}

ConstantForce2D::ConstantForce2D(MemLabelId label, ObjectCreationMode mode) : PhysicsUpdateBehaviour2D(label, mode) {}

template <class TransferFunction> void ConstantForce2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ConstantForce2D)

void ConstantForce2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Force = FiniteOrZero(m_Force);
    m_RelativeForce = FiniteOrZero(m_RelativeForce);
    if (!std::isfinite(m_Torque))
        m_Torque = 0.0f;
}

void ConstantForce2D::Reset()
{
    Super::Reset();
    m_Force = Vector2f(0.0f, 0.0f);
    m_RelativeForce = Vector2f(0.0f, 0.0f);
    m_Torque = 0.0f;
}

void ConstantForce2D::FixedUpdate()
{
    GameObject* go = GetGameObjectPtr();
    // The body is looked up afresh each step, so none is held across steps and a missing one just
    // skips the step.
    Rigidbody2D* body = go != nullptr ? go->QueryComponent<Rigidbody2D>() : nullptr;
    if (body == nullptr)
        return;
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    // The torque is kept in degrees and converted here: 90 is passed on as about 1.5708.
    body->AddTorque(m_Torque * kDegreesToRadians, 0);
}
