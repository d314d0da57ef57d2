#include "Runtime/Export/Scripting/TextAssetBindings.h"

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

ScriptingArrayPtr TextAsset_CUSTOM_get_bytes(ScriptingObjectPtr self)
{
    const TextAsset* asset = dynamic_cast<const TextAsset*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(self)));
    if (asset == nullptr)
        RaiseNullReferenceException();
    return asset->GetBytesAsScriptingArray();
}
