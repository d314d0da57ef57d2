#pragma once
// Native ends of the internal calls of ZorvaEngine.DebugLogHandler.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// Posts the script's message as one log entry: the log type's severity bits, never the native file and
// line in the script trace (0x4000), and no trace at all when the option asks for none.
void DebugLogHandler_CUSTOM_Internal_Log(int32_t type, int32_t option, ScriptingStringPtr message,
                                         ScriptingObjectPtr context);

// Log mode bits of a script log type; unknown types (negative ones too) take the assert bits.
uint32_t ScriptLogTypeToMode(int32_t type);
