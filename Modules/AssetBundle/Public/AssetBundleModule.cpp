// The "AssetBundle" module's entries in the engine's module tables: its two classes, and the interface it
// publishes while it is initialised.

#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

ZORVA_DECLARE_CLASS_REGISTRATION(AssetBundle)
ZORVA_DECLARE_CLASS_REGISTRATION(AssetBundleManifest)

void RegisterAssetBundleModuleClasses()
{
    RegisterClass_AssetBundle("AssetBundle");
    RegisterClass_AssetBundleManifest("AssetBundle");
}

void InitializeAssetBundleModule()
{
    SetIAssetBundle(&GetAssetBundleInterfaceImpl());
}

void CleanupAssetBundleModule()
{
    SetIAssetBundle(nullptr);
}
