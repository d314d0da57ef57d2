#pragma once
// ZorvaEngine.DebugLogHandler: the default sink of script log messages, which hands each message to the
// engine's log through the internal call Internal_Log and each exception through Internal_LogException.
// Scripts may derive from it; the engine treats any derived handler as a replaced one.

#include "ScriptAPI/Core/DebugLogTypes.h"
#include "ScriptAPI/Core/ILogHandler.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/String.h"

namespace ZorvaEngine
{
class DebugLogHandler : public Tarvik::Object, public ILogHandler
{
    TARVIK_CLASS(DebugLogHandler, Tarvik::Object)

public:
    DebugLogHandler() = default;

    void LogFormat(LogType logType, ZorvaEngine::Object* context, Tarvik::String* format,
                   Tarvik::Array<Tarvik::Object*>* args) override;
    void LogException(Tarvik::Exception* exception, ZorvaEngine::Object* context) override;

    static void Internal_Log(LogType level, LogOption options, Tarvik::String* message,
                             ZorvaEngine::Object* context);
    static void Internal_LogException(Tarvik::Exception* exception, ZorvaEngine::Object* context);
};
} // namespace ZorvaEngine
