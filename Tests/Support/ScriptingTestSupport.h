#pragma once
// Script objects in engine tests: the script runtime started on the main thread, and a wrapper class whose
// first field holds the native object's address, as wrappers of engine objects do.

#include "Runtime/Scripting/ScriptingTypes.h"

namespace scriptingtest
{
// Idempotent; call on the main thread before making script objects.
void StartScriptRuntime();
// The runtime, a root domain of that name when there is none yet, and the class user-data offset set as
// scripting start sets it.
void StartScriptDomain(const char* name);
// A new wrapper ("TestSupport.dll", Tests.TestWrapper) pointing at `native`.
ScriptingObjectPtr NewWrapper(void* native);
} // namespace scriptingtest
