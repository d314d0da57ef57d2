#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

ZORVA_IMPLEMENT_OBJECT(NamedObject, 130, kTypeIsAbstract)

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}
