#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

ZORVA_IMPLEMENT_OBJECT(Component, 2, kTypeNoFlags)

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // An in-memory copy keeps the copy's own game object.
    if ((transfer.GetFlags() & TransferCopyInMemory) != 0)
        return;
    PPtr<GameObject> gameObject(m_GameObject);
    transfer.Transfer(gameObject, "m_GameObject", MetaHideInEditor | MetaFollowReference);
    if (transfer.IsReading() || transfer.IsWritingBack())
        m_GameObject =
            object_cast<GameObject>(ResolveReferenceForTransfer(gameObject.GetInstanceID(), transfer.GetFlags()));
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Component)

Component::Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode), m_GameObject(nullptr) {}

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::SetEnabled(bool enabled)
{
    (void)enabled;
    WarningStringMsg("Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this "
                     "class.",
                     GetClassName());
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessage(message, data);
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) != -1)
        return;
    ErrorStringObject((core::string("CheckConsistency: GameObject does not reference component ") + GetClassName() +
                       ". Fixing.")
                          .c_str(),
                      GetInstanceID());
    // The repair runs while a load's objects are checked, before any of them is awoken: listed again now, the
    // component is awoken with the others, after the transforms, so never before its game object's transform is
    // whole.
    m_GameObject->RelistLostComponent(*this);
}
