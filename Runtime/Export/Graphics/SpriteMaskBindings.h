#pragma once
// Native ends of the internal calls of ZorvaEngine.SpriteMask: the mask's sprite, read through its instance
// ID and set by instance ID (none for a null or destroyed sprite). A missing or destroyed mask raises
// System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

typedef ScriptingObjectPtr SpriteMask_get_sprite_Function(ScriptingObjectPtr self);
typedef void SpriteMask_set_sprite_Function(ScriptingObjectPtr self, ScriptingObjectPtr sprite);

void Register_ZorvaEngine_SpriteMask_get_sprite();
void Register_ZorvaEngine_SpriteMask_set_sprite();
