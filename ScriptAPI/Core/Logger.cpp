/*
 * Turns script log calls into a format string plus an argument array and hands them to the
 * ILogHandler held in logHandler. The shorter Log, LogWarning and LogError forms only pick a type
 * and lead to the typed Log or to LogTagged, where the filter is tested once. LogFormat forwards
 * the caller's own format and arguments, while LogException takes a separate path that ignores the
 * filter. Nothing is queued: the handler is called before the log call returns. The registrations
 * at the end list the members by name and signature for ILogger and Logger.
 */
#include "ScriptAPI/Core/Logger.h"

#include "ScriptAPI/Core/LogTexts.h"
#include "Tarvik/Format.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine
{
namespace
{
// Builds the argument array in the order given, one slot for each text, with a null text kept as a
// null slot. Arguments({tag, text}) gives length 2 with tag at index 0 and text at index 1, so the
// order at the call site must match the placeholders of the format used there.
Tarvik::Array<Tarvik::Object*>* Arguments(std::initializer_list<Tarvik::String*> texts)
{
    auto* args = Tarvik::Array<Tarvik::Object*>::New(static_cast<int64_t>(texts.size()));
    int64_t i = 0;
    for (Tarvik::String* text : texts)
        (*args)[i++] = text;
    return args;
}

Tarvik::String* Text(const char* utf8)
{
    return Tarvik::String::New(utf8);
}
} // namespace

// Decides in three steps whose order matters: the switch refuses everything, exceptions then pass
// under any filter, and what is left is compared with the filter by number.
bool Logger::IsLogTypeAllowed(LogType logType)
{
    if (!logEnabled)
        return false;
    if (logType == LogType::Exception)
        return true;
    // A type passes when its number is not above the filter's: a filter numbered 2 lets 2 and
    // lower through and stops 3. Reordering the LogType values would therefore change what is
    // logged. A filter of Exception is excluded first, because the comparison alone would admit
    // every type numbered at or below it; with that filter only exceptions pass.
    return filterLogType != LogType::Exception && static_cast<int32_t>(filterLogType) >= static_cast<int32_t>(logType);
}

// The null test has to come first, since the last step calls ToString() on the message itself.
Tarvik::String* Logger::GetString(Tarvik::Object* message)
{
    if (message == nullptr)
        return Text(LogTexts::kNullMessage);
    std::string number;
    // A true result means the text is already in number. A false one sends the message on to its
    // own ToString(), so the invariant format applies only to what FormatPrimitive accepts.
    if (Tarvik::FormatPrimitive(Tarvik::InvariantNumberFormat(), message, "", number))
        return Tarvik::String::New(number);
    return message->ToString();
}

// The filter is tested before GetString runs, so a refused message costs neither a ToString() call
// nor an array. The text travels as an argument and never as the format string itself.
void Logger::Log(LogType logType, Tarvik::Object* message)
{
    if (IsLogTypeAllowed(logType))
        Tarvik::Ref<ILogHandler>(logHandler)->LogFormat(logType, nullptr, Text(LogTexts::kMessageFormat),
                                                          Arguments({GetString(message)}));
}

// Differs from the form above only in passing the context object on to the handler, where the
// other passes null.
void Logger::Log(LogType logType, Tarvik::Object* message, ZorvaEngine::Object* context)
{
    if (IsLogTypeAllowed(logType))
        Tarvik::Ref<ILogHandler>(logHandler)->LogFormat(logType, context, Text(LogTexts::kMessageFormat),
                                                          Arguments({GetString(message)}));
}

void Logger::Log(Tarvik::Object* message)
{
    Log(LogType::Log, message);
}

// Shared end of the three tagged calls. The tag goes in as it is, without GetString, so a null tag
// reaches the handler as a null argument and does not get the fixed text a null message gets.
void Logger::LogTagged(LogType logType, Tarvik::String* tag, Tarvik::Object* message)
{
    if (IsLogTypeAllowed(logType))
        Tarvik::Ref<ILogHandler>(logHandler)->LogFormat(logType, nullptr, Text(LogTexts::kTaggedMessageFormat),
                                                          Arguments({tag, GetString(message)}));
}

void Logger::Log(Tarvik::String* tag, Tarvik::Object* message)
{
    LogTagged(LogType::Log, tag, message);
}

void Logger::LogWarning(Tarvik::String* tag, Tarvik::Object* message)
{
    LogTagged(LogType::Warning, tag, message);
}

void Logger::LogError(Tarvik::String* tag, Tarvik::Object* message)
{
    LogTagged(LogType::Error, tag, message);
}

// Format and args are forwarded untouched and without a context; a message inside args does not
// pass through GetString.
void Logger::LogFormat(LogType logType, Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args)
{
    if (IsLogTypeAllowed(logType))
        Tarvik::Ref<ILogHandler>(logHandler)->LogFormat(logType, nullptr, format, args);
}

void Logger::LogFormat(LogType logType, ZorvaEngine::Object* context, Tarvik::String* format,
                       Tarvik::Array<Tarvik::Object*>* args)
{
    if (IsLogTypeAllowed(logType))
        Tarvik::Ref<ILogHandler>(logHandler)->LogFormat(logType, context, format, args);
}

// Uses the handler's own LogException, so no text is made here. The outcome matches
// IsLogTypeAllowed(LogType::Exception), and the two should be changed together.
void Logger::LogException(Tarvik::Exception* exception, ZorvaEngine::Object* context)
{
    // Exceptions pass whatever the filter says; only the switch stops them.
    if (logEnabled)
        Tarvik::Ref<ILogHandler>(logHandler)->LogException(exception, context);
}
} // namespace ZorvaEngine

using ZorvaEngine::ILogger;
using ZorvaEngine::Logger;
using ZorvaEngine::LogType;

// The LogFormat form with a context and LogException are not listed here: they are the calls
// Logger makes on an ILogHandler, the interface named as implemented.
TARVIK_REGISTER(ILogger, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ILogger")
{
    r.Implements<ZorvaEngine::ILogHandler>();
    r.Method("get_logHandler", &ILogger::get_logHandler);
    // Log is overloaded, so its address alone is ambiguous; each cast selects the one signature
    // being registered.
    r.Method("Log", static_cast<void (ILogger::*)(LogType, Tarvik::Object*)>(&ILogger::Log));
    r.Method("Log", static_cast<void (ILogger::*)(LogType, Tarvik::Object*, ZorvaEngine::Object*)>(&ILogger::Log));
    r.Method("Log", static_cast<void (ILogger::*)(Tarvik::Object*)>(&ILogger::Log));
    r.Method("Log", static_cast<void (ILogger::*)(Tarvik::String*, Tarvik::Object*)>(&ILogger::Log));
    r.Method("LogWarning", &ILogger::LogWarning);
    r.Method("LogError", &ILogger::LogError);
    r.Method("LogFormat", static_cast<void (ILogger::*)(LogType, Tarvik::String*, Tarvik::Array<Tarvik::Object*>*)>(
                              &ILogger::LogFormat));
    r.Method("set_logHandler", &ILogger::set_logHandler);
    r.Method("get_logEnabled", &ILogger::get_logEnabled);
    r.Method("set_logEnabled", &ILogger::set_logEnabled);
    r.Method("get_filterLogType", &ILogger::get_filterLogType);
    r.Method("set_filterLogType", &ILogger::set_filterLogType);
    r.Method("IsLogTypeAllowed", &ILogger::IsLogTypeAllowed);
}

// GetString and LogTagged are left out of this list, so they are reachable from C++ only as far as
// this registration goes.
TARVIK_REGISTER(Logger, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Logger")
{
    r.Implements<ILogger>();
    r.Implements<ZorvaEngine::ILogHandler>();
    // These three are public in the C++ class but are registered with the Private attribute.
    r.Field("logHandler", &Logger::logHandler).Flags(Tarvik::FieldAttributes::Private);
    r.Field("logEnabled", &Logger::logEnabled).Flags(Tarvik::FieldAttributes::Private);
    r.Field("filterLogType", &Logger::filterLogType).Flags(Tarvik::FieldAttributes::Private);
    r.Constructor<ZorvaEngine::ILogHandler*>();
    r.Method("get_logHandler", &Logger::get_logHandler);
    r.Method("set_logHandler", &Logger::set_logHandler);
    r.Method("get_logEnabled", &Logger::get_logEnabled);
    r.Method("set_logEnabled", &Logger::set_logEnabled);
    r.Method("get_filterLogType", &Logger::get_filterLogType);
    r.Method("set_filterLogType", &Logger::set_filterLogType);
    r.Method("IsLogTypeAllowed", &Logger::IsLogTypeAllowed);
    r.Method("Log", static_cast<void (Logger::*)(LogType, Tarvik::Object*)>(&Logger::Log));
    r.Method("Log", static_cast<void (Logger::*)(LogType, Tarvik::Object*, ZorvaEngine::Object*)>(&Logger::Log));
    r.Method("Log", static_cast<void (Logger::*)(Tarvik::Object*)>(&Logger::Log));
    r.Method("Log", static_cast<void (Logger::*)(Tarvik::String*, Tarvik::Object*)>(&Logger::Log));
    r.Method("LogWarning", &Logger::LogWarning);
    r.Method("LogError", &Logger::LogError);
    r.Method("LogFormat", static_cast<void (Logger::*)(LogType, Tarvik::String*, Tarvik::Array<Tarvik::Object*>*)>(
                              &Logger::LogFormat));
    r.Method("LogFormat", static_cast<void (Logger::*)(LogType, ZorvaEngine::Object*, Tarvik::String*,
                                                       Tarvik::Array<Tarvik::Object*>*)>(&Logger::LogFormat));
    r.Method("LogException", &Logger::LogException);
}
