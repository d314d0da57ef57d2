#pragma once
// An axis-aligned box as centre and half size ("AABB"): the bounds of renderers, meshes and scripts.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center", MetaInlineStyle);
        transfer.Transfer(m_Extent, "m_Extent", MetaInlineStyle);
    }
};
