#pragma once
// Native ends of the internal calls of ZorvaEngine.Gradient. The script object keeps the address of its
// native gradient in its first field; an instance call on a null object or a zero address raises
// System.ArgumentNullException ("_zorva_self"), except Cleanup, which has nothing to free then.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingTypes.h"

typedef Gradient* Gradient_Init_Function();
typedef void Gradient_Cleanup_Function(ScriptingObjectPtr self);
typedef bool Gradient_Internal_Equals_Function(ScriptingObjectPtr self, Gradient* other);
typedef void Gradient_Evaluate_Injected_Function(ScriptingObjectPtr self, float time, ColorRGBAf* result);
typedef ScriptingArrayPtr Gradient_get_colorKeys_Function(ScriptingObjectPtr self);

Gradient_Init_Function Gradient_CUSTOM_Init;
Gradient_Cleanup_Function Gradient_CUSTOM_Cleanup;
Gradient_Internal_Equals_Function Gradient_CUSTOM_Internal_Equals;
Gradient_Evaluate_Injected_Function Gradient_CUSTOM_Evaluate_Injected;
Gradient_get_colorKeys_Function Gradient_CUSTOM_get_colorKeys;

void Register_ZorvaEngine_Gradient_Init();
void Register_ZorvaEngine_Gradient_Cleanup();
void Register_ZorvaEngine_Gradient_Internal_Equals();
void Register_ZorvaEngine_Gradient_Evaluate_Injected();
void Register_ZorvaEngine_Gradient_get_colorKeys();
