#include "ScriptAPI/Core/DebugLogHandler.h"

#include "Runtime/Export/Debug/DebugBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<DebugLogHandler_Internal_Log_Function>
    s_InternalLog("ZorvaEngine.DebugLogHandler::Internal_Log(ZorvaEngine.LogType,ZorvaEngine.LogOption,System.String,"
                  "ZorvaEngine.Object)");
} // namespace

void DebugLogHandler::Internal_Log(LogType level, LogOption options, Tarvik::String* message,
                                   ZorvaEngine::Object* context)
{
    s_InternalLog(static_cast<int32_t>(level), static_cast<int32_t>(options), ToScriptingObject(message),
                  ToScriptingObject(context));
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::LogType, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "LogType");
TARVIK_REGISTER_ENUM(ZorvaEngine::LogOption, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "LogOption");

TARVIK_REGISTER(ZorvaEngine::DebugLogHandler, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "DebugLogHandler")
{
    r.Method("Internal_Log", &ZorvaEngine::DebugLogHandler::Internal_Log);
}
