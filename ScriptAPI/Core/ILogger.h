/*
 * Declares what a logger adds to a plain handler; since a logger is itself an ILogHandler, it can
 * be given to another logger through set_logHandler.
 */
#pragma once
// ZorvaEngine.ILogger: a log handler with a handler of its own, an enabled switch and a type filter.

#include "ScriptAPI/Core/ILogHandler.h"

namespace ZorvaEngine
{
class ILogger : public ILogHandler
{
    TARVIK_INTERFACE(ILogger)

public:
    virtual ILogHandler* get_logHandler() = 0;
    virtual void Log(LogType logType, Tarvik::Object* message) = 0;
    virtual void Log(LogType logType, Tarvik::Object* message, ZorvaEngine::Object* context) = 0;
    virtual void Log(Tarvik::Object* message) = 0;
    virtual void Log(Tarvik::String* tag, Tarvik::Object* message) = 0;
    virtual void LogWarning(Tarvik::String* tag, Tarvik::Object* message) = 0;
    virtual void LogError(Tarvik::String* tag, Tarvik::Object* message) = 0;
    // The form without a context object. Declaring it hides the inherited LogFormat, so the using
    // line below is needed to keep the form with a context callable on an ILogger.
    virtual void LogFormat(LogType logType, Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args) = 0;
    using ILogHandler::LogFormat;
    virtual void set_logHandler(ILogHandler* handler) = 0;
    virtual bool get_logEnabled() = 0;
    virtual void set_logEnabled(bool enabled) = 0;
    virtual LogType get_filterLogType() = 0;
    virtual void set_filterLogType(LogType filter) = 0;
    virtual bool IsLogTypeAllowed(LogType logType) = 0;

protected:
    // As in the base interface, this rules out deletion through an interface pointer.
    ~ILogger() = default;
};
} // namespace ZorvaEngine
