#pragma once
// ZorvaEngine.DebugLogHandler: the default sink of script log messages, which hands each message to the
// engine's log through the internal call Internal_Log.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

enum class LogOption : int32_t
{
    None = 0,
    NoStacktrace = 1,
};

class DebugLogHandler final : public Tarvik::Object
{
    TARVIK_CLASS(DebugLogHandler, Tarvik::Object)

public:
    static void Internal_Log(LogType level, LogOption options, Tarvik::String* message,
                             ZorvaEngine::Object* context);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::LogType)
TARVIK_DECLARE_ENUM(ZorvaEngine::LogOption)
