#pragma once
// Native ends of the internal calls of ZorvaEngine.ComputeShader. Each call raises
// System.NullReferenceException for a missing or destroyed self before it does anything else.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// ---- ZorvaEngine.ComputeShader ----
// The kernel index of the name; a name no kernel has raises System.ArgumentException "Kernel '%s' not found.".
typedef int32_t ComputeShader_FindKernel_Function(ScriptingObjectPtr self, ScriptingStringPtr name);

ComputeShader_FindKernel_Function ComputeShader_CUSTOM_FindKernel;

void Register_ZorvaEngine_ComputeShader_FindKernel();
