#include "ScriptAPI/Core/Debug.h"

#include "Runtime/Export/Debug/DebugBindings.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/Logger.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Debug_get_isDebugBuild_Function> s_GetIsDebugBuild("ZorvaEngine.Debug::get_isDebugBuild()");
} // namespace

ILogger* Debug::s_Logger = nullptr;

void Debug::InitializeClass()
{
    s_Logger = Tarvik::New<Logger>(Tarvik::New<DebugLogHandler>());
}

ILogger* Debug::get_logger()
{
    Tarvik::EnsureClassInitialized<Debug>();
    return s_Logger;
}

void Debug::Log(Tarvik::Object* message)
{
    get_logger()->Log(LogType::Log, message);
}

void Debug::Log(Tarvik::Object* message, ZorvaEngine::Object* context)
{
    get_logger()->Log(LogType::Log, message, context);
}

void Debug::LogFormat(Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args)
{
    get_logger()->LogFormat(LogType::Log, format, args);
}

void Debug::LogError(Tarvik::Object* message)
{
    get_logger()->Log(LogType::Error, message);
}

void Debug::LogError(Tarvik::Object* message, ZorvaEngine::Object* context)
{
    get_logger()->Log(LogType::Error, message, context);
}

void Debug::LogErrorFormat(ZorvaEngine::Object* context, Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args)
{
    get_logger()->LogFormat(LogType::Error, context, format, args);
}

void Debug::LogWarning(Tarvik::Object* message)
{
    get_logger()->Log(LogType::Warning, message);
}

void Debug::LogWarning(Tarvik::Object* message, ZorvaEngine::Object* context)
{
    get_logger()->Log(LogType::Warning, message, context);
}

void Debug::LogWarningFormat(Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args)
{
    get_logger()->LogFormat(LogType::Warning, format, args);
}

void Debug::LogWarningFormat(ZorvaEngine::Object* context, Tarvik::String* format,
                             Tarvik::Array<Tarvik::Object*>* args)
{
    get_logger()->LogFormat(LogType::Warning, context, format, args);
}

void Debug::LogAssertion(Tarvik::Object* message)
{
    get_logger()->Log(LogType::Assert, message);
}

void Debug::LogException(Tarvik::Exception* exception)
{
    get_logger()->LogException(exception, nullptr);
}

void Debug::LogException(Tarvik::Exception* exception, ZorvaEngine::Object* context)
{
    get_logger()->LogException(exception, context);
}

bool Debug::get_isDebugBuild()
{
    return s_GetIsDebugBuild();
}

bool Debug::CallOverridenDebugHandler(Tarvik::Exception* exception, ZorvaEngine::Object* context)
{
    ILogger* logger = get_logger();
    Tarvik::Object* handler = Tarvik::AsObject(logger->get_logHandler());
    if (handler != nullptr && handler->GetClass() == DebugLogHandler::StaticClass())
        return false;
    logger->LogException(exception, context);
    return true;
}
} // namespace ZorvaEngine

using ZorvaEngine::Debug;
using ZObjectPtr = ZorvaEngine::Object*;

TARVIK_REGISTER(Debug, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Debug")
{
    r.Flags(Tarvik::TypeAttributes::Abstract | Tarvik::TypeAttributes::Sealed);
    r.StaticConstructor(&Debug::InitializeClass);
    r.StaticField("s_Logger", &Debug::s_Logger).Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("get_logger", &Debug::get_logger);
    r.Method("Log", static_cast<void (*)(Tarvik::Object*)>(&Debug::Log));
    r.Method("Log", static_cast<void (*)(Tarvik::Object*, ZObjectPtr)>(&Debug::Log));
    r.Method("LogFormat", &Debug::LogFormat);
    r.Method("LogError", static_cast<void (*)(Tarvik::Object*)>(&Debug::LogError));
    r.Method("LogError", static_cast<void (*)(Tarvik::Object*, ZObjectPtr)>(&Debug::LogError));
    r.Method("LogErrorFormat", &Debug::LogErrorFormat);
    r.Method("LogWarning", static_cast<void (*)(Tarvik::Object*)>(&Debug::LogWarning));
    r.Method("LogWarning", static_cast<void (*)(Tarvik::Object*, ZObjectPtr)>(&Debug::LogWarning));
    r.Method("LogWarningFormat",
             static_cast<void (*)(Tarvik::String*, Tarvik::Array<Tarvik::Object*>*)>(&Debug::LogWarningFormat));
    r.Method("LogWarningFormat", static_cast<void (*)(ZObjectPtr, Tarvik::String*, Tarvik::Array<Tarvik::Object*>*)>(
                                     &Debug::LogWarningFormat));
    r.Method("LogAssertion", &Debug::LogAssertion);
    r.Method("LogException", static_cast<void (*)(Tarvik::Exception*)>(&Debug::LogException));
    r.Method("LogException", static_cast<void (*)(Tarvik::Exception*, ZObjectPtr)>(&Debug::LogException));
    r.Method("get_isDebugBuild", &Debug::get_isDebugBuild);
    r.Method("CallOverridenDebugHandler", &Debug::CallOverridenDebugHandler);
}
