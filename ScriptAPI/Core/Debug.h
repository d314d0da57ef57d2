#pragma once
// ZorvaEngine.Debug: the static front of script logging. Every form goes through the default logger, so a
// replaced handler, a changed filter or a disabled logger applies to all of them at once.

#include "ScriptAPI/Core/ILogger.h"

namespace ZorvaEngine
{
class Debug final : public Tarvik::Object
{
    TARVIK_CLASS(Debug, Tarvik::Object)

public:
    static ILogger* get_logger();

    static void Log(Tarvik::Object* message);
    static void Log(Tarvik::Object* message, ZorvaEngine::Object* context);
    static void LogFormat(Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args);
    static void LogError(Tarvik::Object* message);
    static void LogError(Tarvik::Object* message, ZorvaEngine::Object* context);
    static void LogErrorFormat(ZorvaEngine::Object* context, Tarvik::String* format,
                               Tarvik::Array<Tarvik::Object*>* args);
    static void LogWarning(Tarvik::Object* message);
    static void LogWarning(Tarvik::Object* message, ZorvaEngine::Object* context);
    static void LogWarningFormat(Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args);
    static void LogWarningFormat(ZorvaEngine::Object* context, Tarvik::String* format,
                                 Tarvik::Array<Tarvik::Object*>* args);
    static void LogAssertion(Tarvik::Object* message);
    static void LogException(Tarvik::Exception* exception);
    static void LogException(Tarvik::Exception* exception, ZorvaEngine::Object* context);
    static bool get_isDebugBuild();

    // Called by the engine for an exception that script code threw: false when the default handler is in
    // place (the engine logs it itself), else the logger takes it and the answer is true.
    static bool CallOverridenDebugHandler(Tarvik::Exception* exception, ZorvaEngine::Object* context);

    // The class initializer: the default logger over a new default handler.
    static void InitializeClass();

    static ILogger* s_Logger;
};
} // namespace ZorvaEngine
