/*
 * Holds, serialises and resets a mask of one value per body part plus a list of weighted transform
 * paths. Loading ends by sending kDidModifyMotion to the linked users; destruction clears those
 * links before the base class is torn down.
 */
#include "Modules/Animation/AvatarMask.h"

#include "Modules/Animation/Motion.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AvatarMask, 319, kTypeNoFlags, &AvatarMask::InitializeClass, nullptr, nullptr)

AvatarMask::AvatarMask(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Mask(kBodyPartCount, 1u, label), m_Elements(label), m_Users(this)
{
}

void AvatarMask::InitializeClass()
{
    // Lets data that names these fields without the m_ prefix be read; the type name is the text
    // GetTypeString returns.
    RegisterAllowNameConversion("AvatarMask", "elements", "m_Elements");
    RegisterAllowNameConversion("TransformMaskElement", "path", "m_Path");
    RegisterAllowNameConversion("TransformMaskElement", "weight", "m_Weight");
}

void AvatarMask::Reset()
{
    Super::Reset();
    m_Mask.clear();
    // The clear before this leaves no old entry behind, so all 13 parts end up at 1.
    m_Mask.resize_initialized(kBodyPartCount, 1u);
    m_Elements.clear_dealloc();
}

template <class TransferFunction> void AvatarMask::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mask, "m_Mask");
    transfer.Align();
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AvatarMask)

void AvatarMask::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Users.SendMessage(kDidModifyMotion);
}

void AvatarMask::PrepareDestroy()
{
    m_Users.Clear();
    Super::PrepareDestroy();
}
