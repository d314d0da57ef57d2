/*
 * Carries script log messages, exceptions and plain console text to the engine's log, the console
 * and the platform shell. Script strings and objects are first put into local holders, and text is
 * converted to UTF-8 on its way out. A message becomes a log entry with mode bits, an exception
 * goes to the exception logger, and both carry the instance ID of their context object. The
 * registrations at the end bind the functions to their script calls.
 */
#include "Runtime/Export/Debug/DebugBindings.h"

#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>

namespace
{
constexpr uint32_t kNoNativeFileInScriptTrace = 0x4000;
// A bit of the script's option argument, not a log mode bit; Internal_Log translates it into
// kLogModeNoStackTrace.
constexpr uint32_t kNoStackTraceOption = 1;

// The instance ID is read only where objects cannot change under us; a context whose native object is gone
// names none.
int ContextInstanceID(const ScriptingReferenceSlot& context)
{
    // Off the main thread the message is still logged, only without its context.
    if (!Thread::CurrentThreadIsMainThread())
        return 0;
    const Object* native = static_cast<const Object*>(context.GetCachedPtr());
    return native != nullptr ? native->GetInstanceID() : 0;
}
} // namespace

uint32_t ScriptLogTypeToMode(int32_t type)
{
    // Indexed by the script's log type, so the order of the entries matters: type 2 gives 0x200,
    // while 5 and -1 fall outside and give 0x200000, the same as type 1.
    static const uint32_t kModes[] = {0x100, 0x200000, 0x200, 0x400, 0x20000};
    return type >= 0 && type < 5 ? kModes[type] : 0x200000;
}

void DebugLogHandler_CUSTOM_Internal_Log(int32_t type, int32_t option, ScriptingStringPtr message_,
                                         ScriptingObjectPtr context_)
{
    ScriptingStringArgument message(message_);
    ScriptingReferenceSlot context(context_);
    LogEntry entry;
    entry.message = message.ToUtf8().c_str();
    entry.strippedStackTrace = "";
    entry.stackTrace = "";
    entry.file = "./Runtime/Export/Debug/Debug.bindings";
    entry.line = 48;
    // Type 0 with option 1 gives 0x100, 0x4000 and the no-trace bit together; with option 0 the
    // last one is left out.
    entry.mode = ScriptLogTypeToMode(type) | kNoNativeFileInScriptTrace |
                 ((static_cast<uint32_t>(option) & kNoStackTraceOption) != 0 ? kLogModeNoStackTrace : 0u);
    entry.instanceID = ContextInstanceID(context);
    PostLogEntry(entry);
}

void DebugLogHandler_CUSTOM_Internal_LogException(ScriptingObjectPtr exception_, ScriptingObjectPtr context_)
{
    ScriptingReferenceSlot exception(exception_);
    ScriptingReferenceSlot context(context_);
    LogScriptingException(exception.Get(), ContextInstanceID(context), nullptr, true);
}

bool Debug_CUSTOM_get_isDebugBuild()
{
    return GetBuildSettings().isDebugBuild;
}

void ZorvaLogWriter_CUSTOM_WriteStringToZorvaLogImpl(ScriptingStringPtr text_)
{
    ScriptingStringArgument text(text_);
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    PrintConsole("%s", text.ToUtf8().c_str());
}

void UnhandledExceptionHandler_CUSTOM_iOSNativeUnhandledExceptionHandler(ScriptingStringPtr typeName_,
                                                                          ScriptingStringPtr message_,
                                                                          ScriptingStringPtr stackTrace_)
{
    ScriptingStringArgument typeName(typeName_);
    ScriptingStringArgument message(message_);
    ScriptingStringArgument stackTrace(stackTrace_);
    // The converted strings are temporaries that live until this call returns, so the pointers
    // must not be kept beyond it.
    ShellReportNativeUnhandledException(typeName.ToUtf8().c_str(), message.ToUtf8().c_str(), stackTrace.ToUtf8().c_str());
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(DebugLogHandler, Internal_Log)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(DebugLogHandler, Internal_LogException)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Debug, get_isDebugBuild)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ZorvaLogWriter, WriteStringToZorvaLogImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(UnhandledExceptionHandler, iOSNativeUnhandledExceptionHandler)
