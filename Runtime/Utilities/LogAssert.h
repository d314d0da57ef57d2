#pragma once
// The log core. Engine errors, warnings and messages are log entries: a LogEntry handed to PostLogEntry,
// which picks the log type from the mode bits, attaches a stack trace as that type's option asks, tells the
// engine modules and prints the entry to the console. The macros below post with file and line.

#include <cstdarg>
#include <cstdint>

namespace core
{
template <class T, class Storage> class basic_string;
template <class T> class StringStorageDefault;
typedef basic_string<char, StringStorageDefault<char>> string;
} // namespace core

enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeDebug = 5,
    kLogTypeCount = 6,
};

enum StackTraceLogType
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

// Mode bits of a log entry.
enum LogMode : uint32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeAssetImportError = 0x40,
    kLogModeAssetImportWarning = 0x80,
    kLogModeScriptingError = 0x100,
    kLogModeScriptingWarning = 0x200,
    kLogModeScriptingLog = 0x400,
    kLogModeScriptCompileError = 0x800,
    kLogModeScriptCompileWarning = 0x1000,
    kLogModeStickyError = 0x2000,
    kLogModeReportBug = 0x8000,
    kLogModeScriptingException = 0x20000,
    kLogModeNoStackTrace = 0x40000,
    kLogModeScriptingAssertion = 0x200000,
    kLogModeDispatchUnchanged = 0x400000,
};

// Texts are borrowed: the entry owns none of them.
struct LogEntry
{
    const char* message = "";
    const char* extraText = "";
    const char* strippedStackTrace = nullptr;
    const char* stackTrace = nullptr;
    int errorNumber = 0;
    const char* file = "";
    int line = 0;
    uint32_t mode = 0;
    int instanceID = 0;
    uint64_t identifier = 0;
    bool sendToModules = true;
};

void PostLogEntry(const LogEntry& entry);

LogType LogTypeFromMode(uint32_t mode);
const char* GetLogTypeName(LogType type);

// Console text of type Debug, printf-style; not a log entry.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleV(const char* format, va_list args);
// Prints a long text line by line, each cut at maxLineLength characters (1023 for -1).
void PrintConsoleLines(const char* text, int maxLineLength);

// The shell's console: receives every console line; answering true also writes it to standard output.
typedef bool (*ConsoleLogCallback)(LogType type, const char* format, va_list args);
void SetConsoleLogCallback(ConsoleLogCallback callback);

// Script stack traces for the log types whose option is ScriptOnly: fills both traces and may replace the
// file and line by those of the first script frame.
typedef void (*ScriptStackTraceCallback)(const core::string& message, core::string& strippedStackTrace,
                                         core::string& stackTrace, int errorNumber, core::string& file, int& line,
                                         uint32_t mode, int instanceID);
void SetScriptStackTraceCallback(ScriptStackTraceCallback callback);

// Handlers hear the short form of every dispatched entry ("%s\n\n" and friends with their arguments).
typedef void (*LogHandler)(LogType type, const char* format, va_list args);
void RegisterLogHandler(LogHandler handler);
void UnregisterLogHandler(LogHandler handler);
void CleanupLogHandlers();

void SetStackTraceLogTypeForAll(StackTraceLogType option);
void SetStackTraceLogType(LogType type, StackTraceLogType option);
// -1 clears the forced option; forced options survive the two setters above.
void ForceStackTraceLogType(LogType type, int option);
StackTraceLogType GetStackTraceLogType(LogType type);

// Posts a log entry with the message, file, line and mode bits.
void DebugStringToFile(const char* message, const char* file, int line, uint32_t mode, int instanceID = 0,
                       uint64_t identifier = 0);
// Posts a printf-formatted message.
void DebugStringToFilePrintf(const char* file, int line, uint32_t mode, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define ErrorString(message) DebugStringToFile(message, __FILE__, __LINE__, kLogModeError)
#define ErrorStringObject(message, instanceID) DebugStringToFile(message, __FILE__, __LINE__, kLogModeError, instanceID)
#define ErrorStringMsg(...) DebugStringToFilePrintf(__FILE__, __LINE__, kLogModeError, __VA_ARGS__)
#define WarningString(message) DebugStringToFile(message, __FILE__, __LINE__, kLogModeScriptingWarning)
#define WarningStringObject(message, instanceID)                                                                       \
    DebugStringToFile(message, __FILE__, __LINE__, kLogModeScriptingWarning, instanceID)
#define WarningStringMsg(...) DebugStringToFilePrintf(__FILE__, __LINE__, kLogModeScriptingWarning, __VA_ARGS__)
#define LogString(message) DebugStringToFile(message, __FILE__, __LINE__, kLogModeLog)
#define LogStringMsg(...) DebugStringToFilePrintf(__FILE__, __LINE__, kLogModeLog, __VA_ARGS__)

// An assertion is a log entry like any other; it does not stop the program.
#define AssertMsg(condition, ...)                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            DebugStringToFilePrintf(__FILE__, __LINE__, kLogModeAssert, __VA_ARGS__);                                  \
    } while (0)
#define Assert(condition) AssertMsg(condition, "Assertion failed on expression: '%s'", #condition)

#if ZORVA_DEBUG
#define DebugAssert(condition) Assert(condition)
#define DebugAssertMsg(condition, ...) AssertMsg(condition, __VA_ARGS__)
#else
#define DebugAssert(condition)                                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
    } while (0)
#define DebugAssertMsg(condition, ...)                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
    } while (0)
#endif
