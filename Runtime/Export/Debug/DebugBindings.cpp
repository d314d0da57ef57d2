#include "Runtime/Export/Debug/DebugBindings.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr uint32_t kNoNativeFileInScriptTrace = 0x4000;
constexpr uint32_t kNoStackTraceOption = 1;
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
    // The instance ID is read only where objects cannot change under us; a context whose native object is
    // gone names none.
    int instanceID = 0;
    if (context != nullptr && Thread::CurrentThreadIsMainThread())
        if (const Object* native = static_cast<const Object*>(ScriptingObjectGetCachedPtr(context)))
            instanceID = native->GetInstanceID();

    LogEntry entry;
    entry.message = text.c_str();
    entry.strippedStackTrace = "";
    entry.stackTrace = "";
    entry.file = "./Runtime/Export/Debug/Debug.bindings";
    entry.line = 48;
    entry.mode = ScriptLogTypeToMode(type) | kNoNativeFileInScriptTrace |
                 ((static_cast<uint32_t>(option) & kNoStackTraceOption) != 0 ? kLogModeNoStackTrace : 0u);
    entry.instanceID = instanceID;
    PostLogEntry(entry);
}
