#pragma once
// The error log of a run: every error and exception the engine logs on the main thread is appended to a file
// under the persistent data path as one JSON record per line, so that the next start can replay it
// (ErrorLogReplay). Each append opens and closes the file: a record written is on disk even if the process
// dies right after.

#include "ScriptAPI/Core/Application.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
// One line of the log; the member order is the order of the JSON members.
class FileLogRecord final : public Tarvik::Object
{
    TARVIK_CLASS(FileLogRecord, Tarvik::Object)

public:
    FileLogRecord() = default;
    FileLogRecord(int32_t logType, Tarvik::DateTime time, Tarvik::String* message)
        : LogType(logType), Time(time), Message(message)
    {
    }

    // The engine's log type code: Error 0, Assert 1, Warning 2, Log 3, Exception 4.
    int32_t LogType = 0;
    Tarvik::DateTime Time{};
    Tarvik::String* Message = nullptr;
};

class LogFileWriter final : public Tarvik::Object
{
    TARVIK_CLASS(LogFileWriter, Tarvik::Object)

public:
    explicit LogFileWriter(Tarvik::String* path) : path(path) {}

    // Creates the file when missing; UTF-8 without a byte-order mark.
    void AppendLine(Tarvik::String* text);
    // Leaves the file empty.
    void Clear();

    Tarvik::String* path = nullptr;
};

// Hears every main-thread log entry of the engine from construction on; it is never unsubscribed, as it
// lives as long as the process.
class LogListener : public Tarvik::Object
{
    TARVIK_CLASS(LogListener, Tarvik::Object)

public:
    virtual void HandleLog(Tarvik::String* condition, Tarvik::String* stackTrace, ZorvaEngine::LogType type) = 0;

protected:
    void Subscribe();
};

class FileLogger final : public LogListener
{
    TARVIK_CLASS(FileLogger, LogListener)

public:
    static constexpr const char* kFileName = "errors.log";
    // Between a message and its stack trace.
    static constexpr const char* kSeparator = "\n";

    // The file in the persistent data path, or in the given folder.
    FileLogger();
    explicit FileLogger(Tarvik::String* folder);

    bool IsLogTypeAllowed(ZorvaEngine::LogType type) const;
    void Log(Tarvik::String* message, ZorvaEngine::LogType type);
    void LogException(Tarvik::Exception* exception);
    // Only errors and exceptions are kept.
    void HandleLog(Tarvik::String* condition, Tarvik::String* stackTrace, ZorvaEngine::LogType type) override;

    bool logEnabled = true;
    ZorvaEngine::LogType filterLogType = ZorvaEngine::LogType::Log;
    Tarvik::String* filePath = nullptr;
    LogFileWriter* writer = nullptr;

private:
    void Open(Tarvik::String* folder);
};
} // namespace Game
