#pragma once
// An integer box as corner and size ("BoundsInt"): the cell ranges of grids and tile maps.

#include "Runtime/Math/Vector3Int.h"

struct BoundsInt
{
    Vector3Int m_Position;
    Vector3Int m_Size;

    static const char* GetTypeString() { return "BoundsInt"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Position, "m_Position", MetaInlineStyle);
        transfer.Transfer(m_Size, "m_Size", MetaInlineStyle);
    }
};
