#include "Modules/AssetBundle/Public/AssetBundleManifest.h"

#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

ZORVA_IMPLEMENT_OBJECT(AssetBundleManifest, 290, kTypeNoFlags)

template <class TransferFunction> void AssetBundleInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(AssetBundleHash, "AssetBundleHash");
    transfer.TransferWithTypeString(AssetBundleDependencies, "AssetBundleDependencies", "set");
}

AssetBundleManifest::AssetBundleManifest(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(61);
}

// The collections are stored as arrays in their own order, under the type names of a map and a set.
template <class TransferFunction> void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_AssetBundleNames, "AssetBundleNames", "map");
    transfer.TransferWithTypeString(m_AssetBundlesWithVariant, "AssetBundlesWithVariant", "set");
    transfer.TransferWithTypeString(m_AssetBundleInfos, "AssetBundleInfos", "map");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AssetBundleManifest)
