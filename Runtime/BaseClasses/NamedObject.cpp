#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/Serialize/SerializeTransfer.h"

#include <cstring>

ZORVA_IMPLEMENT_OBJECT(NamedObject, 130, kTypeIsAbstract)

template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    core::string name(m_Name.c_str(), kMemString);
    transfer.Transfer(name, "m_Name", MetaSkipMarked | MetaHideInEditor);
    if (transfer.IsReading() && !(name == m_Name.c_str()))
        m_Name.assign(name.c_str(), name.size(), kMemString);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(NamedObject)

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}
