#include "ScriptAPI/Core/Application.h"

#include "Runtime/Export/Application/ApplicationBindings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
template <class F> using IC = Tarvik::InternalCall<F>;
IC<Application_SetLogCallbackDefined_Function>
    s_SetLogCallbackDefined("ZorvaEngine.Application::SetLogCallbackDefined(System.Boolean)");
IC<Application_Quit_Function> s_Quit("ZorvaEngine.Application::Quit(System.Int32)");
IC<Application_CanStreamedLevelBeLoaded_Function>
    s_CanStreamedLevelBeLoaded("ZorvaEngine.Application::CanStreamedLevelBeLoaded(System.String)");
IC<Application_get_isPlaying_Function> s_IsPlaying("ZorvaEngine.Application::get_isPlaying()");
IC<Application_get_isFocused_Function> s_IsFocused("ZorvaEngine.Application::get_isFocused()");
IC<Application_get_platform_Function> s_Platform("ZorvaEngine.Application::get_platform()");
IC<Application_set_runInBackground_Function>
    s_SetRunInBackground("ZorvaEngine.Application::set_runInBackground(System.Boolean)");
IC<Application_get_dataPath_Function> s_DataPath("ZorvaEngine.Application::get_dataPath()");
IC<Application_get_streamingAssetsPath_Function>
    s_StreamingAssetsPath("ZorvaEngine.Application::get_streamingAssetsPath()");
IC<Application_get_persistentDataPath_Function>
    s_PersistentDataPath("ZorvaEngine.Application::get_persistentDataPath()");
IC<Application_get_zorvaVersion_Function> s_ZorvaVersion("ZorvaEngine.Application::get_zorvaVersion()");
IC<Application_get_version_Function> s_Version("ZorvaEngine.Application::get_version()");
IC<Application_get_identifier_Function> s_Identifier("ZorvaEngine.Application::get_identifier()");
IC<Application_get_cloudProjectId_Function> s_CloudProjectId("ZorvaEngine.Application::get_cloudProjectId()");
IC<Application_RequestAdvertisingIdentifierAsync_Function> s_RequestAdvertisingIdentifier(
    "ZorvaEngine.Application::RequestAdvertisingIdentifierAsync("
    "ZorvaEngine.Application/AdvertisingIdentifierCallback)");
IC<Application_OpenURL_Function> s_OpenURL("ZorvaEngine.Application::OpenURL(System.String)");
IC<Application_set_targetFrameRate_Function>
    s_SetTargetFrameRate("ZorvaEngine.Application::set_targetFrameRate(System.Int32)");
IC<Application_get_internetReachability_Function>
    s_InternetReachability("ZorvaEngine.Application::get_internetReachability()");

Tarvik::String* Text(ScriptingStringPtr text)
{
    return FromScriptingObject<Tarvik::String>(text);
}
} // namespace

Application::LowMemoryCallback* Application::lowMemory = nullptr;
Application::LogCallback* Application::s_LogCallbackHandler = nullptr;
Application::LogCallback* Application::s_LogCallbackHandlerThreaded = nullptr;
Tarvik::Action<bool>* Application::focusChanged = nullptr;
Tarvik::Func<bool>* Application::wantsToQuit = nullptr;
Tarvik::Action<>* Application::quitting = nullptr;

void Application::Quit(int32_t exitCode)
{
    s_Quit(exitCode);
}

bool Application::CanStreamedLevelBeLoaded(int32_t levelIndex)
{
    return levelIndex >= 0 && levelIndex < SceneManagement::SceneManager::get_sceneCountInBuildSettings();
}

bool Application::CanStreamedLevelBeLoaded(Tarvik::String* levelName)
{
    return s_CanStreamedLevelBeLoaded(ToScriptingObject(levelName));
}

bool Application::get_isPlaying()
{
    return s_IsPlaying();
}

bool Application::get_isFocused()
{
    return s_IsFocused();
}

int32_t Application::get_platform()
{
    return s_Platform();
}

void Application::set_runInBackground(bool value)
{
    s_SetRunInBackground(value);
}

Tarvik::String* Application::get_dataPath()
{
    return Text(s_DataPath());
}

Tarvik::String* Application::get_streamingAssetsPath()
{
    return Text(s_StreamingAssetsPath());
}

Tarvik::String* Application::get_persistentDataPath()
{
    return Text(s_PersistentDataPath());
}

Tarvik::String* Application::get_zorvaVersion()
{
    return Text(s_ZorvaVersion());
}

Tarvik::String* Application::get_version()
{
    return Text(s_Version());
}

Tarvik::String* Application::get_identifier()
{
    return Text(s_Identifier());
}

Tarvik::String* Application::get_cloudProjectId()
{
    return Text(s_CloudProjectId());
}

bool Application::RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback* delegateMethod)
{
    return s_RequestAdvertisingIdentifier(ToScriptingObject(delegateMethod));
}

void Application::OpenURL(Tarvik::String* url)
{
    s_OpenURL(ToScriptingObject(url));
}

void Application::set_targetFrameRate(int32_t value)
{
    s_SetTargetFrameRate(value);
}

int32_t Application::get_internetReachability()
{
    return s_InternetReachability();
}

void Application::add_lowMemory(LowMemoryCallback* handler)
{
    Tarvik::AddHandler(lowMemory, handler);
}

void Application::remove_lowMemory(LowMemoryCallback* handler)
{
    Tarvik::RemoveHandler(lowMemory, handler);
}

void Application::add_focusChanged(Tarvik::Action<bool>* handler)
{
    Tarvik::AddHandler(focusChanged, handler);
}

void Application::remove_focusChanged(Tarvik::Action<bool>* handler)
{
    Tarvik::RemoveHandler(focusChanged, handler);
}

void Application::add_wantsToQuit(Tarvik::Func<bool>* handler)
{
    Tarvik::AddHandler(wantsToQuit, handler);
}

void Application::remove_wantsToQuit(Tarvik::Func<bool>* handler)
{
    Tarvik::RemoveHandler(wantsToQuit, handler);
}

void Application::add_quitting(Tarvik::Action<>* handler)
{
    Tarvik::AddHandler(quitting, handler);
}

void Application::remove_quitting(Tarvik::Action<>* handler)
{
    Tarvik::RemoveHandler(quitting, handler);
}

bool Application::Internal_ApplicationWantsToQuit()
{
    Tarvik::Func<bool>* question = wantsToQuit;
    if (question == nullptr)
        return true;
    const int32_t count = question->EntryCount();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* entry = static_cast<Tarvik::Func<bool>*>(question->EntryAt(i));
        try
        {
            if (!entry->Invoke())
                return false;
        }
        catch (const Tarvik::ThrownException& e)
        {
            // Every script exception is of the class library's exception type: logged, and the quit goes on.
            Debug::LogException(e.Get());
        }
    }
    return true;
}

void Application::Internal_ApplicationQuit()
{
    if (Tarvik::Action<>* handler = quitting)
        handler->Invoke();
}

void Application::CallLowMemory()
{
    if (LowMemoryCallback* handler = lowMemory)
        handler->Invoke();
}

void Application::InvokeFocusChanged(bool focus)
{
    if (Tarvik::Action<bool>* handler = focusChanged)
        handler->Invoke(focus);
}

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
    r.StaticField("lowMemory", &Application::lowMemory)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("focusChanged", &Application::focusChanged)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("wantsToQuit", &Application::wantsToQuit)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("quitting", &Application::quitting)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("Quit", static_cast<void (*)(int32_t)>(&Application::Quit));
    r.Method("Quit", static_cast<void (*)()>(&Application::Quit));
    r.Method("CanStreamedLevelBeLoaded", static_cast<bool (*)(int32_t)>(&Application::CanStreamedLevelBeLoaded));
    r.Method("CanStreamedLevelBeLoaded", static_cast<bool (*)(Tarvik::String*)>(&Application::CanStreamedLevelBeLoaded));
    r.Method("get_isPlaying", &Application::get_isPlaying);
    r.Method("get_isFocused", &Application::get_isFocused);
    r.Method("get_platform", &Application::get_platform);
    r.Method("set_runInBackground", &Application::set_runInBackground);
    r.Method("get_dataPath", &Application::get_dataPath);
    r.Method("get_streamingAssetsPath", &Application::get_streamingAssetsPath);
    r.Method("get_persistentDataPath", &Application::get_persistentDataPath);
    r.Method("get_zorvaVersion", &Application::get_zorvaVersion);
    r.Method("get_version", &Application::get_version);
    r.Method("get_identifier", &Application::get_identifier);
    r.Method("get_cloudProjectId", &Application::get_cloudProjectId);
    r.Method("RequestAdvertisingIdentifierAsync", &Application::RequestAdvertisingIdentifierAsync);
    r.Method("OpenURL", &Application::OpenURL);
    r.Method("set_targetFrameRate", &Application::set_targetFrameRate);
    r.Method("get_internetReachability", &Application::get_internetReachability);
    r.Method("get_isEditor", &Application::get_isEditor);
    r.Method("add_lowMemory", &Application::add_lowMemory);
    r.Method("remove_lowMemory", &Application::remove_lowMemory);
    r.Method("add_focusChanged", &Application::add_focusChanged);
    r.Method("remove_focusChanged", &Application::remove_focusChanged);
    r.Method("add_wantsToQuit", &Application::add_wantsToQuit);
    r.Method("remove_wantsToQuit", &Application::remove_wantsToQuit);
    r.Method("add_quitting", &Application::add_quitting);
    r.Method("remove_quitting", &Application::remove_quitting);
    r.Method("Internal_ApplicationWantsToQuit", &Application::Internal_ApplicationWantsToQuit);
    r.Method("Internal_ApplicationQuit", &Application::Internal_ApplicationQuit);
    r.Method("CallLowMemory", &Application::CallLowMemory);
    r.Method("InvokeFocusChanged", &Application::InvokeFocusChanged);
    r.Method("InvokeOnBeforeRender", &Application::InvokeOnBeforeRender);
}

TARVIK_REGISTER_NESTED(Application::LowMemoryCallback, Application, ZorvaEngine::kCoreModuleImage, "LowMemoryCallback")
{
    r.Method("Invoke", &Application::LowMemoryCallbackBase::Invoke);
}

TARVIK_REGISTER_NESTED(Application::LogCallback, Application, ZorvaEngine::kCoreModuleImage, "LogCallback") {}
TARVIK_REGISTER_NESTED(Application::AdvertisingIdentifierCallback, Application, ZorvaEngine::kCoreModuleImage,
                       "AdvertisingIdentifierCallback")
{
    r.Method("Invoke", &Application::AdvertisingIdentifierCallbackBase::Invoke);
}
