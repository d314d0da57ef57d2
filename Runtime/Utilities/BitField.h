#pragma once
// A 32-bit mask of layers or flags ("BitField", version 2). Version 1 kept only the low 16 bits with bit 5
// standing for "everything above": such a mask is widened when it is read.

#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <cstdint>

struct BitField
{
    uint32_t m_Bits;

    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", MetaBitFieldWord | MetaHideInEditor);
        if (transfer.IsReading() && transfer.IsVersion(1) && (m_Bits & 0x20u) != 0)
            m_Bits |= 0xFFFF0000u;
    }
};
