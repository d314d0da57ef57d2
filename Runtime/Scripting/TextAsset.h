#pragma once
// An asset holding one block of text or raw bytes (NUL bytes included), which scripts read as a string or
// a byte array. Script assets derive from it and reuse its field and passes.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class TextAsset : public NamedObject
{
    ZORVA_DECLARE_OBJECT(TextAsset, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    TextAsset(MemLabelId label, ObjectCreationMode mode);

    const core::string& GetScript() const { return m_Script; }
    void SetScript(const core::string& text) { m_Script = text; }
    // A new System.Byte array with the text's bytes.
    ScriptingArrayPtr GetBytesAsScriptingArray() const;

protected:
    core::string m_Script;
};
