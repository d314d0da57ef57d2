#include "Modules/Animation/Animation.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(Animation, 111, kTypeNoFlags)

Animation::Animation(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Animations(kMemAnimation) {}

template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation");
    transfer.Transfer(m_Animations, "m_Animations");
    transfer.Align();
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Animation)
