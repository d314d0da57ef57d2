/*
 * Holds the whole state of a logger in three fields: the handler, an on/off switch and a type
 * filter. The setters store their value at once and without checks, so a change takes effect from
 * the next log call.
 */
#pragma once
// ZorvaEngine.Logger: filters script messages by type and hands what passes to its log handler, formatted.

#include "ScriptAPI/Core/ILogger.h"

namespace ZorvaEngine
{
class Logger final : public Tarvik::Object, public ILogger
{
    TARVIK_CLASS(Logger, Tarvik::Object)

public:
    // Leaves the handler null, with logging on; a handler is to be set before the first message.
    Logger() = default;
    explicit Logger(ILogHandler* handler) : logHandler(handler) {}

    ILogHandler* get_logHandler() override { return logHandler; }
    void set_logHandler(ILogHandler* handler) override { logHandler = handler; }
    bool get_logEnabled() override { return logEnabled; }
    void set_logEnabled(bool enabled) override { logEnabled = enabled; }
    LogType get_filterLogType() override { return filterLogType; }
    void set_filterLogType(LogType filter) override { filterLogType = filter; }

    bool IsLogTypeAllowed(LogType logType) override;
    void Log(LogType logType, Tarvik::Object* message) override;
    void Log(LogType logType, Tarvik::Object* message, ZorvaEngine::Object* context) override;
    void Log(Tarvik::Object* message) override;
    void Log(Tarvik::String* tag, Tarvik::Object* message) override;
    void LogWarning(Tarvik::String* tag, Tarvik::Object* message) override;
    void LogError(Tarvik::String* tag, Tarvik::Object* message) override;
    void LogFormat(LogType logType, Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args) override;
    void LogFormat(LogType logType, ZorvaEngine::Object* context, Tarvik::String* format,
                   Tarvik::Array<Tarvik::Object*>* args) override;
    void LogException(Tarvik::Exception* exception, ZorvaEngine::Object* context) override;

    // The text of a message object: a fixed text for null, numbers in the invariant culture, else its
    // ToString().
    static Tarvik::String* GetString(Tarvik::Object* message);

    // Not created or freed by Logger. As a Logger is registered as an ILogHandler too, loggers can
    // be chained, each applying its own switch and filter, but a chain must not lead back to
    // itself or a message that passes would recurse without end.
    ILogHandler* logHandler = nullptr;
    bool logEnabled = true;
    // Only the number of this value counts for types other than Exception; see IsLogTypeAllowed.
    LogType filterLogType = LogType::Log;

private:
    // Takes the type first, so the tagged calls share one filter test and one format.
    void LogTagged(LogType logType, Tarvik::String* tag, Tarvik::Object* message);
};
} // namespace ZorvaEngine
