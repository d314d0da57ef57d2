/*
 * Catches exceptions that reach the application domain unhandled, logs them and passes them to the
 * engine's native handler. RegisterUECatcher hooks OnUnhandledException to the domain event. When
 * the event fires, the exception chain is logged first, and then the type name, message and stack
 * trace of the outermost exception go to the native call.
 */
#include "ScriptAPI/Core/UnhandledExceptionHandler.h"

#include "Runtime/Export/Debug/DebugBindings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler_Function>
    s_NativeHandler("ZorvaEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(System.String,"
                    "System.String,System.String)");
} // namespace

Tarvik::UnhandledExceptionEventHandler* UnhandledExceptionHandler::s_Catcher = nullptr;

void UnhandledExceptionHandler::RegisterUECatcher()
{
    // The check guards only the creation. The subscription below it runs on every call, using the
    // same delegate.
    if (s_Catcher == nullptr)
        s_Catcher = Tarvik::UnhandledExceptionEventHandlerBase::Create<Tarvik::UnhandledExceptionEventHandler>(
            &OnUnhandledException);
    Tarvik::AppDomain::GetCurrentDomain()->add_UnhandledException(s_Catcher);
}

void UnhandledExceptionHandler::OnUnhandledException(Tarvik::Object*, Tarvik::UnhandledExceptionEventArgs* args)
{
    // Null args give a null exception, as does an event object that is not an exception. The
    // native handler is still called then, with three nulls, so the failure is reported without
    // details.
    auto* exception = Tarvik::As<Tarvik::Exception>(args != nullptr ? args->GetExceptionObject() : nullptr);
    if (exception == nullptr)
    {
        iOSNativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
        return;
    }
    // Logging has to come first, since the native handler can end the run and nothing after it
    // would then be written.
    LogExceptionChain(exception);
    iOSNativeUnhandledExceptionHandler(Tarvik::String::New(exception->GetClass()->FullName()),
                                       exception->GetMessage(), exception->GetStackTrace());
}

// Walks from the outermost exception inwards: A caused by B caused by C logs A, B, C. A null
// argument logs nothing.
void UnhandledExceptionHandler::LogExceptionChain(Tarvik::Exception* e)
{
    for (; e != nullptr; e = e->GetInnerException())
        Debug::LogException(e);
}

void UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(Tarvik::String* managedExceptionType,
                                                                   Tarvik::String* managedExceptionMessage,
                                                                   Tarvik::String* managedExceptionStack)
{
    s_NativeHandler(ToScriptingObject(managedExceptionType), ToScriptingObject(managedExceptionMessage),
                    ToScriptingObject(managedExceptionStack));
}
} // namespace ZorvaEngine

using ZorvaEngine::UnhandledExceptionHandler;

TARVIK_REGISTER(UnhandledExceptionHandler, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "UnhandledExceptionHandler")
{
    // Abstract together with sealed is how .NET metadata describes a static class: it can be
    // neither instantiated nor derived from.
    r.Flags(Tarvik::TypeAttributes::Abstract | Tarvik::TypeAttributes::Sealed);
    r.StaticField("s_Catcher", &UnhandledExceptionHandler::s_Catcher)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher);
    r.Method("OnUnhandledException", &UnhandledExceptionHandler::OnUnhandledException);
    r.Method("LogExceptionChain", &UnhandledExceptionHandler::LogExceptionChain);
    r.Method("iOSNativeUnhandledExceptionHandler", &UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler);
}
