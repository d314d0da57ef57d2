#pragma once
// Native ends of the internal calls of ZorvaEngine.TextAsset.

#include "Runtime/Scripting/ScriptingTypes.h"

// The function type of "ZorvaEngine.TextAsset::get_bytes", shared by the native end and the script side.
typedef ScriptingArrayPtr TextAsset_get_bytes_Function(ScriptingObjectPtr self);

// A new byte array with a copy of the asset's content; a null or destroyed asset raises
// System.NullReferenceException.
TextAsset_get_bytes_Function TextAsset_CUSTOM_get_bytes;
