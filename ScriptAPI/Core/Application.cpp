#include "ScriptAPI/Core/Application.h"

#include "Runtime/Export/Application/ApplicationBindings.h"
#include "ScriptAPI/Core/Object.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Application_SetLogCallbackDefined_Function>
    s_SetLogCallbackDefined("ZorvaEngine.Application::SetLogCallbackDefined(System.Boolean)");
} // namespace

Application::LogCallback* Application::s_LogCallbackHandler = nullptr;
Application::LogCallback* Application::s_LogCallbackHandlerThreaded = nullptr;

void Application::SetLogCallbackDefined(bool defined)
{
    s_SetLogCallbackDefined(defined);
}

void Application::add_logReceived(LogCallback* handler)
{
    Tarvik::AddHandler(s_LogCallbackHandler, handler);
    SetLogCallbackDefined(true);
}

void Application::remove_logReceived(LogCallback* handler)
{
    Tarvik::RemoveHandler(s_LogCallbackHandler, handler);
}

void Application::add_logReceivedThreaded(LogCallback* handler)
{
    Tarvik::AddHandler(s_LogCallbackHandlerThreaded, handler);
    SetLogCallbackDefined(true);
}

void Application::remove_logReceivedThreaded(LogCallback* handler)
{
    Tarvik::RemoveHandler(s_LogCallbackHandlerThreaded, handler);
}

void Application::CallLogCallback(Tarvik::String* logString, Tarvik::String* stackTrace, LogType type,
                                  bool invokedOnMainThread)
{
    if (invokedOnMainThread)
        if (LogCallback* handler = s_LogCallbackHandler)
            handler->Invoke(logString, stackTrace, type);
    if (LogCallback* handler = s_LogCallbackHandlerThreaded)
        handler->Invoke(logString, stackTrace, type);
}
} // namespace ZorvaEngine

using ZorvaEngine::Application;

TARVIK_REGISTER(Application, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Application")
{
    r.Flags(Tarvik::TypeAttributes::Sealed);
    r.StaticField("s_LogCallbackHandler", &Application::s_LogCallbackHandler)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("s_LogCallbackHandlerThreaded", &Application::s_LogCallbackHandlerThreaded)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("add_logReceived", &Application::add_logReceived);
    r.Method("remove_logReceived", &Application::remove_logReceived);
    r.Method("add_logReceivedThreaded", &Application::add_logReceivedThreaded);
    r.Method("remove_logReceivedThreaded", &Application::remove_logReceivedThreaded);
    r.Method("CallLogCallback", &Application::CallLogCallback);
    r.Method("SetLogCallbackDefined", &Application::SetLogCallbackDefined);
}

TARVIK_REGISTER_NESTED(Application::LogCallback, Application, ZorvaEngine::kCoreModuleImage, "LogCallback") {}
TARVIK_REGISTER_NESTED(Application::AdvertisingIdentifierCallback, Application, ZorvaEngine::kCoreModuleImage,
                       "AdvertisingIdentifierCallback")
{
    r.Method("Invoke", &Application::AdvertisingIdentifierCallbackBase::Invoke);
}
