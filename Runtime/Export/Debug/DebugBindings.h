#pragma once
// Native ends of the internal calls of ZorvaEngine.DebugLogHandler, ZorvaEngine.Debug,
// ZorvaEngine.ZorvaLogWriter and ZorvaEngine.UnhandledExceptionHandler. Each call's function type is
// declared once: the native end is registered under it and the script side calls through it.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef void DebugLogHandler_Internal_Log_Function(int32_t type, int32_t option, ScriptingStringPtr message,
                                                   ScriptingObjectPtr context);
typedef void DebugLogHandler_Internal_LogException_Function(ScriptingObjectPtr exception, ScriptingObjectPtr context);
typedef bool Debug_get_isDebugBuild_Function();
typedef void ZorvaLogWriter_WriteStringToZorvaLogImpl_Function(ScriptingStringPtr text);
typedef void UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler_Function(ScriptingStringPtr typeName,
                                                                                    ScriptingStringPtr message,
                                                                                    ScriptingStringPtr stackTrace);

// Posts the script's message as one log entry: the log type's severity bits, never the native file and
// line in the script trace (0x4000), and no trace at all when the option asks for none (0x40000).
DebugLogHandler_Internal_Log_Function DebugLogHandler_CUSTOM_Internal_Log;
// Hands the exception to the exception logger with the context's instance ID.
DebugLogHandler_Internal_LogException_Function DebugLogHandler_CUSTOM_Internal_LogException;
Debug_get_isDebugBuild_Function Debug_CUSTOM_get_isDebugBuild;
// Prints the text to the console: no log entry, no log callbacks.
ZorvaLogWriter_WriteStringToZorvaLogImpl_Function ZorvaLogWriter_CUSTOM_WriteStringToZorvaLogImpl;
// On the main thread: records the exception for the crash reporter and ends the process. Elsewhere: nothing.
UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler_Function
    UnhandledExceptionHandler_CUSTOM_iOSNativeUnhandledExceptionHandler;

void Register_ZorvaEngine_DebugLogHandler_Internal_Log();
void Register_ZorvaEngine_DebugLogHandler_Internal_LogException();
void Register_ZorvaEngine_Debug_get_isDebugBuild();
void Register_ZorvaEngine_ZorvaLogWriter_WriteStringToZorvaLogImpl();
void Register_ZorvaEngine_UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler();

// Log mode bits of a script log type; unknown types (negative ones too) take the assert bits.
uint32_t ScriptLogTypeToMode(int32_t type);
