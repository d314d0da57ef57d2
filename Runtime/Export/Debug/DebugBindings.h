#pragma once
// Native ends of the internal calls of ZorvaEngine.DebugLogHandler.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// The function type of "ZorvaEngine.DebugLogHandler::Internal_Log", declared once: the native end is
// registered under it and the script side calls through it, so a call through the resolved pointer has
// exactly the type of the function it reaches.
typedef void DebugLogHandler_Internal_Log_Function(int32_t type, int32_t option, ScriptingStringPtr message,
                                                   ScriptingObjectPtr context);

// Posts the script's message as one log entry: the log type's severity bits, never the native file and
// line in the script trace (0x4000), and no trace at all when the option asks for none.
DebugLogHandler_Internal_Log_Function DebugLogHandler_CUSTOM_Internal_Log;

// Log mode bits of a script log type; unknown types (negative ones too) take the assert bits.
uint32_t ScriptLogTypeToMode(int32_t type);
