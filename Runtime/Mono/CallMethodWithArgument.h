#pragma once
// Calls a script method by handle with zero or one argument, fitting the argument to the parameter the
// way calls by name do (SendMessage, StartCoroutine by name, the start step). Exceptions go back to the
// caller; nothing is logged for them here.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// The script's integer conversion of a float: toward zero, saturating at the int range, NaN giving 0 (as the
// target's processors convert; a plain C++ conversion is undefined there).
int32_t SaturatingFloatToInt(double value);

// `className` names the instance's class in the two-line error of a missing or surplus argument.
ScriptingObjectPtr CallMethodWithArgument(ScriptingObjectPtr instance, const char* className,
                                          ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                          ScriptingExceptionPtr* exception, int32_t contextInstanceID = 0);
