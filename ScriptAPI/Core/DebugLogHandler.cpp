#include "ScriptAPI/Core/DebugLogHandler.h"

#include "Runtime/Export/Debug/DebugBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/LogTexts.h"
#include "Tarvik/Format.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<DebugLogHandler_Internal_Log_Function>
    s_InternalLog("ZorvaEngine.DebugLogHandler::Internal_Log(ZorvaEngine.LogType,ZorvaEngine.LogOption,System.String,"
                  "ZorvaEngine.Object)");
Tarvik::InternalCall<DebugLogHandler_Internal_LogException_Function>
    s_InternalLogException("ZorvaEngine.DebugLogHandler::Internal_LogException(System.Exception,ZorvaEngine.Object)");
} // namespace

void DebugLogHandler::LogFormat(LogType logType, ZorvaEngine::Object* context, Tarvik::String* format,
                                Tarvik::Array<Tarvik::Object*>* args)
{
    if (args == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("args");
    Tarvik::String* text = Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), format, args);
    Internal_Log(logType, LogOption::None, text, context);
}

void DebugLogHandler::LogException(Tarvik::Exception* exception, ZorvaEngine::Object* context)
{
    if (exception == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(LogTexts::kExceptionParameter);
    Internal_LogException(exception, context);
}

void DebugLogHandler::Internal_Log(LogType level, LogOption options, Tarvik::String* message,
                                   ZorvaEngine::Object* context)
{
    s_InternalLog(static_cast<int32_t>(level), static_cast<int32_t>(options), ToScriptingObject(message),
                  ToScriptingObject(context));
}

void DebugLogHandler::Internal_LogException(Tarvik::Exception* exception, ZorvaEngine::Object* context)
{
    s_InternalLogException(ToScriptingObject(exception), ToScriptingObject(context));
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::LogType, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "LogType");
TARVIK_REGISTER_ENUM(ZorvaEngine::LogOption, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "LogOption");

TARVIK_REGISTER(ZorvaEngine::ILogHandler, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ILogHandler")
{
    r.Method("LogFormat", &ZorvaEngine::ILogHandler::LogFormat);
    r.Method("LogException", &ZorvaEngine::ILogHandler::LogException);
}

TARVIK_REGISTER(ZorvaEngine::DebugLogHandler, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "DebugLogHandler")
{
    r.Implements<ZorvaEngine::ILogHandler>();
    r.Method("LogFormat", &ZorvaEngine::DebugLogHandler::LogFormat);
    r.Method("LogException", &ZorvaEngine::DebugLogHandler::LogException);
    r.Method("Internal_Log", &ZorvaEngine::DebugLogHandler::Internal_Log);
    r.Method("Internal_LogException", &ZorvaEngine::DebugLogHandler::Internal_LogException);
}
