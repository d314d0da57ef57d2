#pragma once
// ZorvaEngine.UnhandledExceptionHandler: logs an exception that no script code caught, with its inner
// exceptions, and hands it to the engine's crash record, which ends the run on the main thread.

#include "Tarvik/AppDomain.h"

namespace ZorvaEngine
{
class UnhandledExceptionHandler final : public Tarvik::Object
{
    TARVIK_CLASS(UnhandledExceptionHandler, Tarvik::Object)

public:
    // Subscribes to the domain's unhandled-exception event; the delegate is made once.
    static void RegisterUECatcher();
    static void OnUnhandledException(Tarvik::Object* sender, Tarvik::UnhandledExceptionEventArgs* args);
    static void LogExceptionChain(Tarvik::Exception* e);
    static void iOSNativeUnhandledExceptionHandler(Tarvik::String* managedExceptionType,
                                                   Tarvik::String* managedExceptionMessage,
                                                   Tarvik::String* managedExceptionStack);

    static Tarvik::UnhandledExceptionEventHandler* s_Catcher;
};
} // namespace ZorvaEngine
