#include "Modules/Physics/ConstantForce.h"

#include "Modules/Physics/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/LogAssert.h"

ZORVA_IMPLEMENT_OBJECT(ConstantForce, 139, kTypeNoFlags)

namespace
{
// Before the scripts' default order, so scripts see this step's push.
constexpr int kExecutionOrder = -1;
const char kNoBodyError[] = "ConstantForce requires a Rigidbody component, but non is present.";
} // namespace

ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_FixedUpdateNode(this)
{
}

template <class TransferFunction> void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force", MetaInlineStyle);
    transfer.Transfer(m_RelativeForce, "m_RelativeForce", MetaInlineStyle);
    transfer.Transfer(m_Torque, "m_Torque", MetaInlineStyle);
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque", MetaInlineStyle);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ConstantForce)

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::FixedUpdate()
{
    Rigidbody* body = m_GameObject != nullptr ? m_GameObject->QueryComponent<Rigidbody>() : nullptr;
    if (body == nullptr)
    {
        DebugStringToFile(kNoBodyError, "./Modules/Physics/ConstantForce", 0, kLogModeError, GetInstanceID());
        return;
    }
    body->AddForce(m_Force, Rigidbody::kForce);
    body->AddRelativeForce(m_RelativeForce, Rigidbody::kForce);
    body->AddTorque(m_Torque, Rigidbody::kForce);
    body->AddRelativeTorque(m_RelativeTorque, Rigidbody::kForce);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().LinkIntoOrderList(m_FixedUpdateNode, kExecutionOrder);
}

void ConstantForce::RemoveFromManager()
{
    GetFixedBehaviourManager().UnlinkFromList(m_FixedUpdateNode);
}
