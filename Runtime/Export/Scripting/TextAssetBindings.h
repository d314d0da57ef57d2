#pragma once
// Native ends of the internal calls of ZorvaEngine.TextAsset.

#include "Runtime/Scripting/ScriptingTypes.h"

// A new byte array with a copy of the asset's content; a null or destroyed asset raises
// System.NullReferenceException.
ScriptingArrayPtr TextAsset_CUSTOM_get_bytes(ScriptingObjectPtr self);
