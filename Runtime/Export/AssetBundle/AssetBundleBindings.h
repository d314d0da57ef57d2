#pragma once
// Native ends of the internal calls of ZorvaEngine.AssetBundle: loading a bundle from a file at once,
// loading one of its assets by name and type, and unloading it. A bundle whose native object is gone raises
// System.NullReferenceException with no message.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef ScriptingObjectPtr AssetBundle_LoadFromFile_Internal_Function(ScriptingStringPtr path, uint32_t crc,
                                                                      uint64_t offset);
typedef ScriptingObjectPtr AssetBundle_LoadAsset_Internal_Function(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                                   ScriptingObjectPtr type);
typedef void AssetBundle_Unload_Function(ScriptingObjectPtr self, bool unloadAllLoadedObjects);

// The bundle's wrapper, or null when nothing was loaded (the loader has logged why).
AssetBundle_LoadFromFile_Internal_Function AssetBundle_CUSTOM_LoadFromFile_Internal;
// The asset's wrapper when the bundle holds one of that name whose script class is the type or derives from
// it; else null. A bundle of streamed scenes raises System.InvalidOperationException.
AssetBundle_LoadAsset_Internal_Function AssetBundle_CUSTOM_LoadAsset_Internal;
AssetBundle_Unload_Function AssetBundle_CUSTOM_Unload;

void Register_ZorvaEngine_AssetBundle_LoadFromFile_Internal();
void Register_ZorvaEngine_AssetBundle_LoadAsset_Internal();
void Register_ZorvaEngine_AssetBundle_Unload();
