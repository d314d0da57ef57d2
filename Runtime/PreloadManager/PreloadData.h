#pragma once
// The list of assets that a scene (or the global managers) needs loaded before its own objects: stored
// with local identifier 1 in each scene's shared-assets file. Explicit data layout means the list is
// already complete and in load order.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

class PreloadData : public NamedObject
{
    ZORVA_DECLARE_OBJECT(PreloadData, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    PreloadData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    dynamic_array<PPtr<Object>> m_Assets{kMemDynamicArray};
    // Names of the asset bundles whose preload tables complete the list.
    dynamic_array<core::string> m_Dependencies{kMemString};
    bool m_ExplicitDataLayout = false;
};
