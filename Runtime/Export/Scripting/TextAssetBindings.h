#pragma once
// Native ends of the internal calls of ZorvaEngine.TextAsset.

#include "Runtime/Scripting/ScriptingTypes.h"

// The function types of "ZorvaEngine.TextAsset::get_bytes" and "::get_text", shared by the native ends and the
// script side.
typedef ScriptingArrayPtr TextAsset_get_bytes_Function(ScriptingObjectPtr self);
typedef ScriptingStringPtr TextAsset_get_text_Function(ScriptingObjectPtr self);

// A new byte array with a copy of the asset's content; a null or destroyed asset raises
// System.NullReferenceException.
TextAsset_get_bytes_Function TextAsset_CUSTOM_get_bytes;
// The content decoded as UTF-8 into a new string; a null or destroyed asset raises System.NullReferenceException.
TextAsset_get_text_Function TextAsset_CUSTOM_get_text;
