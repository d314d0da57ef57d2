#include "Modules/Physics/FixedJoint.h"

#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxJoint.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

ZORVA_IMPLEMENT_OBJECT(FixedJoint, 138, kTypeNoFlags)

FixedJoint::FixedJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

template <class TransferFunction> void FixedJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferJointLeadingFields(transfer, kBodyOnly);
    TransferJointTrailingFields(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(FixedJoint)

void FixedJoint::Reset()
{
    Super::Reset();
    // The frames come from the bodies' poses alone.
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
}

void FixedJoint::Create()
{
    physx::PxRigidActor* own = PrepareCreate();
    if (own == nullptr)
        return;
    if (m_KitJoint == nullptr)
    {
        physx::PxPhysics* kit = GetPhysicsKit();
        if (kit == nullptr)
            return;
        m_KitJoint = physx::PxFixedJointCreate(*kit, own, physx::PxTransform(), ConnectedActor(), physx::PxTransform());
        if (m_KitJoint == nullptr)
            return;
    }
    SetupKitJoint(0);
}
