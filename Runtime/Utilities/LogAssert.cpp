/*
 * Turns log entries into module callbacks, handler calls and console text. PostLogEntry picks the
 * stack trace from the entry's mode bits and its type's option, then hands the entry to Dispatch
 * on the same thread. PrintConsole text skips that path and goes straight to the console step,
 * where a registered callback can keep it from standard output. Options and callbacks are atomics,
 * changes to the handler list take a mutex, and a per-thread depth count bounds logging from
 * within logging.
 */
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
const char* const kNoStackTraceText = "Stacktrace is not supported on this platform.";

std::atomic<ConsoleLogCallback> s_ConsoleCallback{nullptr};
std::atomic<ScriptStackTraceCallback> s_ScriptStackTraceCallback{nullptr};

// Effective and forced stack-trace option per log type.
std::atomic<int> s_StackTraceOption[kLogTypeCount] = {1, 1, 1, 0, 1, 1};
std::atomic<int> s_ForcedStackTraceOption[kLogTypeCount] = {-1, -1, -1, -1, -1, -1};

// Built on the first call, so code that logs during static initialization finds it constructed
// whatever the order of the translation units.
ThreadSpecificValue<int>& LogDepth()
{
    static ThreadSpecificValue<int> depth;
    return depth;
}
[[maybe_unused]] ThreadSpecificValue<int>& s_LogDepthAtStartup = LogDepth();

struct LogHandlerNode
{
    LogHandler handler;
    LogHandlerNode* next;
};
Mutex& LogHandlerMutex()
{
    static Mutex mutex;
    return mutex;
}
LogHandlerNode* s_LogHandlers = nullptr;

// Tests the bits in the opposite order to LogTypeFromMode, so the two can differ: kLogModeError |
// kLogModeLog prints on the Log channel though its type is Error, and mode 0 prints as Error
// though its type is Log.
LogType ConsoleChannelFromMode(uint32_t mode)
{
    if (mode & (kLogModeLog | kLogModeScriptingLog))
        return kLogTypeLog;
    if (mode & (kLogModeAssetImportWarning | kLogModeScriptingWarning))
        return kLogTypeWarning;
    if (mode & (kLogModeAssert | kLogModeScriptingAssertion))
        return kLogTypeAssert;
    return kLogTypeError;
}

void ConsolePrintV(LogType channel, const char* format, va_list args)
{
    if (ConsoleLogCallback callback = s_ConsoleCallback.load())
    {
        va_list copy;
        // The callback consumes the list it is given, and vfprintf may still need the arguments
        // afterwards.
        va_copy(copy, args);
        bool alsoStdout = callback(channel, format, copy);
        va_end(copy);
        if (!alsoStdout)
            return;
    }
    vfprintf(stdout, format, args);
    fflush(stdout);
}

void ConsolePrint(LogType channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ConsolePrint(LogType channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsolePrintV(channel, format, args);
    va_end(args);
}

void CallLogHandlers(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void CallLogHandlers(LogType type, const char* format, ...)
{
    // Held across the handler calls, so another thread cannot unlink and free a node during the
    // walk.
    Mutex::AutoLock lock(LogHandlerMutex());
    for (LogHandlerNode* node = s_LogHandlers; node; node = node->next)
    {
        va_list args;
        // Restarted for each node, because a handler uses up the list it receives.
        va_start(args, format);
        node->handler(type, format, args);
        va_end(args);
    }
}

// Depth 1 is an ordinary entry. Depth 2 is one posted while another is being dispatched on this
// thread: it skips the modules but still reaches handlers and console. Depth 3 is dropped, which
// ends the recursion. Each exit has to restore the depth, or later entries on the thread would be
// lost.
void Dispatch(const LogEntry& entry)
{
    ThreadSpecificValue<int>& depthValue = LogDepth();
    int depth = depthValue.Get() + 1;
    depthValue.Set(depth);
    if (depth > 2)
    {
        depthValue.Set(depth - 1);
        return;
    }

    LogType type = LogTypeFromMode(entry.mode);
    if (depth == 1 && entry.sendToModules)
        GetModuleCallbackRecord().logMessage.Invoke(entry, type, Thread::CurrentThreadIsMainThread());

    if (s_LogHandlers)
    {
        if (entry.errorNumber != 0)
            CallLogHandlers(type, "%s (Error: %d)\n\n", entry.message, entry.errorNumber);
        else if (type == kLogTypeAssert)
            CallLogHandlers(type, "Assertion failed: %s%s%s\n\n", entry.message, entry.strippedStackTrace ? "\n" : "",
                            entry.strippedStackTrace ? entry.strippedStackTrace : "");
        else
            CallLogHandlers(type, "%s\n\n", entry.message);
    }

    LogType channel = ConsoleChannelFromMode(entry.mode);
    // Scripting errors and warnings get the file and line even with kLogModeNoStackTrace or an
    // option of None.
    bool detailed = (entry.mode & (kLogModeScriptingError | kLogModeScriptingWarning)) != 0 ||
                    (!(entry.mode & kLogModeNoStackTrace) && s_StackTraceOption[type].load() != kStackTraceLogNone);
    if (!detailed)
        ConsolePrint(channel, "%s\n", entry.message);
    else
    {
        core::string text(entry.message, kMemTempAlloc);
        if (entry.stackTrace)
        {
            text.append("\n");
            text.append(entry.stackTrace);
        }
        char errorPart[32] = "";
        if (entry.errorNumber != 0)
            snprintf(errorPart, sizeof(errorPart), "Error: %i ", entry.errorNumber);
        // Tests for null, not for empty: message "boom" with trace "" prints "boom", a line
        // holding one space, then "(Filename: a.cpp Line: 7)" and a blank line. With a null trace
        // it is the single line "boom (Filename: a.cpp Line: 7)".
        bool multiLine = entry.stackTrace != nullptr || strchr(entry.message, '\n') != nullptr;
        ConsolePrint(channel, "%s %s(%sFilename: %s Line: %i)%s", text.c_str(), multiLine ? "\n" : "", errorPart,
                     entry.file ? entry.file : "", entry.line, multiLine ? "\n\n" : "\n");
    }

    depthValue.Set(depth - 1);
}
} // namespace

// The most severe bit wins when several are set: kLogModeScriptingException |
// kLogModeScriptingError gives Exception. A mode with none of the tested bits, 0 included, is a
// plain Log.
LogType LogTypeFromMode(uint32_t mode)
{
    if (mode & kLogModeScriptingException)
        return kLogTypeException;
    if (mode & (kLogModeError | kLogModeFatal | kLogModeAssetImportError | kLogModeScriptingError |
                kLogModeScriptCompileError | kLogModeStickyError))
        return kLogTypeError;
    if (mode & (kLogModeAssert | kLogModeScriptingAssertion))
        return kLogTypeAssert;
    if (mode & (kLogModeAssetImportWarning | kLogModeScriptingWarning | kLogModeScriptCompileWarning))
        return kLogTypeWarning;
    return kLogTypeLog;
}

const char* GetLogTypeName(LogType type)
{
    static const char* const kNames[kLogTypeCount] = {"Error", "Assert", "Warning", "Log", "Exception", "Debug"};
    return type >= 0 && type < kLogTypeCount ? kNames[type] : "";
}

void PostLogEntry(const LogEntry& entry)
{
    // The entry keeps the traces it came with, null ones included; the stack-trace option is not
    // applied to it.
    if (entry.mode & kLogModeDispatchUnchanged)
    {
        Dispatch(entry);
        return;
    }

    LogType type = LogTypeFromMode(entry.mode);
    int option = (entry.mode & kLogModeNoStackTrace) ? kStackTraceLogNone : s_StackTraceOption[type].load();

    LogEntry posted = entry;
    if (option == kStackTraceLogFull)
    {
        posted.strippedStackTrace = kNoStackTraceText;
        posted.stackTrace = kNoStackTraceText;
        Dispatch(posted);
        return;
    }
    ScriptStackTraceCallback callback = s_ScriptStackTraceCallback.load();
    if (option == kStackTraceLogScriptOnly && callback)
    {
        // These strings must outlive the Dispatch call below, since posted only borrows their
        // characters. The message goes to the callback as a copy; the entry keeps its own text.
        core::string message(entry.message, kMemTempAlloc);
        core::string stripped(kMemTempAlloc);
        core::string trace(kMemTempAlloc);
        core::string file(entry.file ? entry.file : "", kMemTempAlloc);
        int line = entry.line;
        callback(message, stripped, trace, entry.errorNumber, file, line, entry.mode, entry.instanceID);
        posted.strippedStackTrace = stripped.c_str();
        posted.stackTrace = trace.c_str();
        posted.file = file.c_str();
        posted.line = line;
        Dispatch(posted);
        return;
    }
    posted.strippedStackTrace = "";
    posted.stackTrace = "";
    Dispatch(posted);
}

void PrintConsoleV(const char* format, va_list args)
{
    ConsolePrintV(kLogTypeDebug, format, args);
}

void PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsolePrintV(kLogTypeDebug, format, args);
    va_end(args);
}

// Overlong lines are continued on the next output line, not truncated, and blank lines vanish:
// with a limit of 4, "abcdef\n\ngh" prints as "abcd", "ef" and "gh".
void PrintConsoleLines(const char* text, int maxLineLength)
{
    size_t maximum = maxLineLength < 0 ? 1023 : (size_t)maxLineLength;
    // A limit of 0 would never advance p, and the loop would not end.
    if (maximum == 0)
        maximum = 1;
    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    while (*p)
    {
        size_t length = strcspn(p, "\r\n");
        if (length > maximum)
            length = maximum;
        PrintConsole("%.*s\n", (int)length, p);
        p += length;
        while (*p == '\r' || *p == '\n')
            ++p;
    }
}

void SetConsoleLogCallback(ConsoleLogCallback callback)
{
    s_ConsoleCallback.store(callback);
}

void SetScriptStackTraceCallback(ScriptStackTraceCallback callback)
{
    s_ScriptStackTraceCallback.store(callback);
}

// New handlers go to the front, so the latest one is called first. Duplicates are not filtered: a
// handler registered twice is called twice and needs two UnregisterLogHandler calls.
void RegisterLogHandler(LogHandler handler)
{
    LogHandlerNode* node = (LogHandlerNode*)ZORVA_MALLOC(kMemLog, sizeof(LogHandlerNode));
    node->handler = handler;
    Mutex::AutoLock lock(LogHandlerMutex());
    node->next = s_LogHandlers;
    s_LogHandlers = node;
}

void UnregisterLogHandler(LogHandler handler)
{
    Mutex::AutoLock lock(LogHandlerMutex());
    // Walks the links rather than the nodes, so the head and a middle node are unlinked the same
    // way.
    for (LogHandlerNode** link = &s_LogHandlers; *link; link = &(*link)->next)
    {
        if ((*link)->handler == handler)
        {
            LogHandlerNode* node = *link;
            *link = node->next;
            ZORVA_FREE(kMemLog, node);
            return;
        }
    }
}

void CleanupLogHandlers()
{
    Mutex::AutoLock lock(LogHandlerMutex());
    while (LogHandlerNode* node = s_LogHandlers)
    {
        s_LogHandlers = node->next;
        ZORVA_FREE(kMemLog, node);
    }
}

void SetStackTraceLogTypeForAll(StackTraceLogType option)
{
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType((LogType)type, option);
}

void SetStackTraceLogType(LogType type, StackTraceLogType option)
{
    if (type < 0 || type >= kLogTypeCount)
        return;
    int forced = s_ForcedStackTraceOption[type].load();
    s_StackTraceOption[type].store(forced != -1 ? forced : (int)option);
}

// After forcing Error to 2, SetStackTraceLogType(kLogTypeError, kStackTraceLogNone) leaves it at
// 2. Passing -1 lifts only the force: the effective option stays 2 until the next
// SetStackTraceLogType.
void ForceStackTraceLogType(LogType type, int option)
{
    if (type < 0 || type >= kLogTypeCount)
        return;
    s_ForcedStackTraceOption[type].store(option);
    if (option != -1)
        s_StackTraceOption[type].store(option);
}

StackTraceLogType GetStackTraceLogType(LogType type)
{
    return (StackTraceLogType)s_StackTraceOption[type].load();
}

void DebugStringToFile(const char* message, const char* file, int line, uint32_t mode, int instanceID,
                       uint64_t identifier)
{
    LogEntry entry;
    entry.message = message ? message : "";
    entry.file = file ? file : "";
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.identifier = identifier;
    PostLogEntry(entry);
}

void DebugStringToFilePrintf(const char* file, int line, uint32_t mode, const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // A long message is formatted twice, and the first pass uses up args.
    va_copy(copy, args);
    int needed = vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (needed < 0)
    {
        va_end(copy);
        return;
    }
    // The needed length excludes the terminator, so 511 characters still fit the stack buffer and
    // 512 take the string path.
    if ((size_t)needed < sizeof(small))
    {
        va_end(copy);
        DebugStringToFile(small, file, line, mode);
        return;
    }
    core::string text(kMemTempAlloc);
    text.resize((size_t)needed, false);
    vsnprintf(text.data_mutable(), (size_t)needed + 1, format, copy);
    va_end(copy);
    DebugStringToFile(text.c_str(), file, line, mode);
}
