// The "AssetBundle" module's entries in the engine's module tables: its two classes, the interface it
// publishes while it is initialised, and the unloading of the bundles still loaded when the engine shuts down.

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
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
    GetModuleCallbackRecord().shutdownBegin.Register(&UnloadAllAssetBundlesAtShutdown);
}

void CleanupAssetBundleModule()
{
    GetModuleCallbackRecord().shutdownBegin.Unregister(&UnloadAllAssetBundlesAtShutdown);
    SetIAssetBundle(nullptr);
}
