#pragma once
// An asset of shader program source text. It is stored exactly as a text asset; the two strings it adds
// are not stored and start empty.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/TextAsset.h"

class CGProgram : public TextAsset
{
    ZORVA_DECLARE_OBJECT(CGProgram, TextAsset)
public:
    CGProgram(MemLabelId label, ObjectCreationMode mode);

    const core::string& GetFirstString() const { return m_FirstString; }
    // In the place where script assets answer a string of their own.
    virtual const core::string& GetSecondString() const { return m_SecondString; }

private:
    core::string m_FirstString;
    core::string m_SecondString;
};
