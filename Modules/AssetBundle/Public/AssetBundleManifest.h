#pragma once
// The manifest of one build of asset bundles: every bundle by index and name, the bundles that have
// variants, and per bundle its content hash and the bundles it depends on. An ordinary asset of a bundle;
// the collections keep the order in which they were stored.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <utility>

struct AssetBundleInfo
{
    Hash128 AssetBundleHash;
    dynamic_array<int32_t> AssetBundleDependencies{kMemDynamicArray};

    static const char* GetTypeString() { return "AssetBundleInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class AssetBundleManifest : public NamedObject
{
    ZORVA_DECLARE_OBJECT(AssetBundleManifest, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AssetBundleManifest(MemLabelId label, ObjectCreationMode mode);

    dynamic_array<std::pair<int32_t, core::string>> m_AssetBundleNames{kMemDynamicArray};
    dynamic_array<int32_t> m_AssetBundlesWithVariant{kMemDynamicArray};
    dynamic_array<std::pair<int32_t, AssetBundleInfo>> m_AssetBundleInfos{kMemDynamicArray};
};
