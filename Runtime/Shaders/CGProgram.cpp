/*
 * Registers the asset class and constructs its two strings under kMemString.
 */
#include "Runtime/Shaders/CGProgram.h"

ZORVA_IMPLEMENT_OBJECT(CGProgram, 109, kTypeNoFlags)

CGProgram::CGProgram(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_FirstString(kMemString), m_SecondString(kMemString)
{
}
