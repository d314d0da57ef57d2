#pragma once
// An object with a name of its own (assets and other named objects).

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"

class NamedObject : public EditorExtension
{
    ZORVA_DECLARE_OBJECT(NamedObject, EditorExtension)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    NamedObject(MemLabelId label, ObjectCreationMode mode);

    const char* GetName() const override { return m_Name.c_str(); }
    // Setting the current text again keeps the stored name; a new name is stored under the object's label.
    void SetName(const char* name) override;

protected:
    ConstantString m_Name;
};
