#include "Runtime/Export/Debug/DebugBindings.h"

#include "PlatformDependent/iPhonePlayer/UnhandledExceptionRecord.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>

namespace
{
constexpr uint32_t kNoNativeFileInScriptTrace = 0x4000;
constexpr uint32_t kNoStackTraceOption = 1;

// The instance ID is read only where objects cannot change under us; a context whose native object is gone
// names none.
int ContextInstanceID(ScriptingObjectPtr context)
{
    if (context == nullptr || !Thread::CurrentThreadIsMainThread())
        return 0;
    const Object* native = static_cast<const Object*>(ScriptingObjectGetCachedPtr(context));
    return native != nullptr ? native->GetInstanceID() : 0;
}
} // namespace

uint32_t ScriptLogTypeToMode(int32_t type)
{
    static const uint32_t kModes[] = {0x100, 0x200000, 0x200, 0x400, 0x20000};
    return type >= 0 && type < 5 ? kModes[type] : 0x200000;
}

void DebugLogHandler_CUSTOM_Internal_Log(int32_t type, int32_t option, ScriptingStringPtr message,
                                         ScriptingObjectPtr context)
{
    const core::string text = ScriptingStringToUtf8(message);
    LogEntry entry;
    entry.message = text.c_str();
    entry.strippedStackTrace = "";
    entry.stackTrace = "";
    entry.file = "./Runtime/Export/Debug/Debug.bindings";
    entry.line = 48;
    entry.mode = ScriptLogTypeToMode(type) | kNoNativeFileInScriptTrace |
                 ((static_cast<uint32_t>(option) & kNoStackTraceOption) != 0 ? kLogModeNoStackTrace : 0u);
    entry.instanceID = ContextInstanceID(context);
    PostLogEntry(entry);
}

void DebugLogHandler_CUSTOM_Internal_LogException(ScriptingObjectPtr exception, ScriptingObjectPtr context)
{
    LogScriptingException(static_cast<ScriptingExceptionPtr>(exception), ContextInstanceID(context), nullptr, true);
}

bool Debug_CUSTOM_get_isDebugBuild()
{
    return GetBuildSettings().isDebugBuild;
}

void ZorvaLogWriter_CUSTOM_WriteStringToZorvaLogImpl(ScriptingStringPtr text)
{
    PrintConsole("%s", ScriptingStringToUtf8(text).c_str());
}

void UnhandledExceptionHandler_CUSTOM_iOSNativeUnhandledExceptionHandler(ScriptingStringPtr typeName,
                                                                          ScriptingStringPtr message,
                                                                          ScriptingStringPtr stackTrace)
{
    const core::string type = ScriptingStringToUtf8(typeName);
    const core::string text = ScriptingStringToUtf8(message);
    const core::string trace = ScriptingStringToUtf8(stackTrace);
    if (!Thread::CurrentThreadIsMainThread())
        return;
    RecordUnhandledException(type.c_str(), text.c_str(), trace.c_str());
    // At once, as a crash: the crash reporter finds the record in place.
    std::abort();
}
