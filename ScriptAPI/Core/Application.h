#pragma once
// ZorvaEngine.Application: the two script log events that the engine feeds with every log entry, and the
// method through which it does.

#include "ScriptAPI/Core/DebugLogTypes.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class Application final : public Tarvik::Object
{
    TARVIK_CLASS(Application, Tarvik::Object)

public:
    using LogCallbackBase = Tarvik::Delegate<void(Tarvik::String*, Tarvik::String*, LogType)>;
    // Application.LogCallback (message, stack trace, log type).
    class LogCallback final : public LogCallbackBase
    {
        TARVIK_CLASS(LogCallback, LogCallbackBase)
    };

    using AdvertisingIdentifierCallbackBase = Tarvik::Delegate<void(Tarvik::String*, bool, Tarvik::String*)>;
    // Application.AdvertisingIdentifierCallback (identifier, tracking enabled, error text): the engine
    // answers it through its Invoke.
    class AdvertisingIdentifierCallback final : public AdvertisingIdentifierCallbackBase
    {
        TARVIK_CLASS(AdvertisingIdentifierCallback, AdvertisingIdentifierCallbackBase)
    };

    // Adding a handler to either event tells the engine to call CallLogCallback from then on.
    static void add_logReceived(LogCallback* handler);
    static void remove_logReceived(LogCallback* handler);
    static void add_logReceivedThreaded(LogCallback* handler);
    static void remove_logReceivedThreaded(LogCallback* handler);

    // Called by the engine on the posting thread: logReceived hears main-thread entries only,
    // logReceivedThreaded every entry.
    static void CallLogCallback(Tarvik::String* logString, Tarvik::String* stackTrace, LogType type,
                                bool invokedOnMainThread);

    static void SetLogCallbackDefined(bool defined);

    static LogCallback* s_LogCallbackHandler;
    static LogCallback* s_LogCallbackHandlerThreaded;
};
} // namespace ZorvaEngine
