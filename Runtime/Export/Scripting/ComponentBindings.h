/*
 * Declares each call in three matching parts: a function type, a native end declared through that
 * type, and a registration function that enters the native end under its script name. The
 * registration macro builds all three names from class and member, so they have to change
 * together.
 */
#pragma once
// Native ends of the internal calls of ZorvaEngine.Component and ZorvaEngine.Behaviour: a component's game
// object and transform, component searches from a component, and a behaviour's enabled state.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef ScriptingObjectPtr Component_get_transform_Function(ScriptingObjectPtr self);
typedef ScriptingObjectPtr Component_get_gameObject_Function(ScriptingObjectPtr self);
// The result does not come back as a return value: it is written into the cell that ends at
// `resultEnd`.
typedef void Component_GetComponentFastPath_Function(ScriptingObjectPtr self, ScriptingObjectPtr type, void* resultEnd);
typedef void Component_GetComponentsForListInternal_Function(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                             ScriptingObjectPtr resultList);
typedef uint8_t Behaviour_get_enabled_Function(ScriptingObjectPtr self);
// Booleans cross the boundary as one byte, with zero as false.
typedef void Behaviour_set_enabled_Function(ScriptingObjectPtr self, uint8_t value);
typedef uint8_t Behaviour_get_isActiveAndEnabled_Function(ScriptingObjectPtr self);

// Declaring through the function type ties the definition to it: a definition with other
// parameters would be a separate overload, leaving the registered one undefined at link time.
Component_get_transform_Function Component_CUSTOM_get_transform;
Component_get_gameObject_Function Component_CUSTOM_get_gameObject;
Component_GetComponentFastPath_Function Component_CUSTOM_GetComponentFastPath;
Component_GetComponentsForListInternal_Function Component_CUSTOM_GetComponentsForListInternal;
Behaviour_get_enabled_Function Behaviour_CUSTOM_get_enabled;
Behaviour_set_enabled_Function Behaviour_CUSTOM_set_enabled;
Behaviour_get_isActiveAndEnabled_Function Behaviour_CUSTOM_get_isActiveAndEnabled;

// A call can be reached by its script name only after its registration function has run.
void Register_ZorvaEngine_Component_get_transform();
void Register_ZorvaEngine_Component_get_gameObject();
void Register_ZorvaEngine_Component_GetComponentFastPath();
void Register_ZorvaEngine_Component_GetComponentsForListInternal();
void Register_ZorvaEngine_Behaviour_get_enabled();
void Register_ZorvaEngine_Behaviour_set_enabled();
void Register_ZorvaEngine_Behaviour_get_isActiveAndEnabled();
