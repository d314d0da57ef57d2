#pragma once
// ZorvaEngine.Application: the application's facts and requests (paths, versions, quitting, frame rate, URLs,
// reachability), the callbacks the engine invokes (quit question and quit, focus, low memory, before-render)
// and the two script log events that the engine feeds with every log entry.

#include "ScriptAPI/Core/DebugLogTypes.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class Application final : public Tarvik::Object
{
    TARVIK_CLASS(Application, Tarvik::Object)

public:
    using LogCallbackBase = Tarvik::Delegate<void(Tarvik::String*, Tarvik::String*, LogType)>;
    // Application.LogCallback (message, stack trace, log type).
    class LogCallback final : public LogCallbackBase
    {
        TARVIK_CLASS(LogCallback, LogCallbackBase)
    };

    using AdvertisingIdentifierCallbackBase = Tarvik::Delegate<void(Tarvik::String*, bool, Tarvik::String*)>;
    // Application.AdvertisingIdentifierCallback (identifier, tracking enabled, error text): the engine
    // answers it through its Invoke.
    class AdvertisingIdentifierCallback final : public AdvertisingIdentifierCallbackBase
    {
        TARVIK_CLASS(AdvertisingIdentifierCallback, AdvertisingIdentifierCallbackBase)
    };

    // Adding a handler to either event tells the engine to call CallLogCallback from then on.
    static void add_logReceived(LogCallback* handler);
    static void remove_logReceived(LogCallback* handler);
    static void add_logReceivedThreaded(LogCallback* handler);
    static void remove_logReceivedThreaded(LogCallback* handler);

    // Called by the engine on the posting thread: logReceived hears main-thread entries only,
    // logReceivedThreaded every entry.
    static void CallLogCallback(Tarvik::String* logString, Tarvik::String* stackTrace, LogType type,
                                bool invokedOnMainThread);

    static void SetLogCallbackDefined(bool defined);

    // Application.LowMemoryCallback.
    using LowMemoryCallbackBase = Tarvik::Delegate<void()>;
    class LowMemoryCallback final : public LowMemoryCallbackBase
    {
        TARVIK_CLASS(LowMemoryCallback, LowMemoryCallbackBase)
    };

    static void Quit(int32_t exitCode);
    static void Quit() { Quit(0); }
    // Within the build settings' scene list.
    static bool CanStreamedLevelBeLoaded(int32_t levelIndex);
    static bool CanStreamedLevelBeLoaded(Tarvik::String* levelName);
    static bool get_isPlaying();
    static bool get_isFocused();
    static int32_t get_platform();
    static void set_runInBackground(bool value);
    static Tarvik::String* get_dataPath();
    static Tarvik::String* get_streamingAssetsPath();
    static Tarvik::String* get_persistentDataPath();
    static Tarvik::String* get_zorvaVersion();
    static Tarvik::String* get_version();
    static Tarvik::String* get_identifier();
    static Tarvik::String* get_cloudProjectId();
    static bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback* delegateMethod);
    static void OpenURL(Tarvik::String* url);
    static void set_targetFrameRate(int32_t value);
    // 0 not reachable, 1 through the carrier's data network, 2 through a local-area network.
    static int32_t get_internetReachability();
    static bool get_isEditor() { return false; }

    static void add_lowMemory(LowMemoryCallback* handler);
    static void remove_lowMemory(LowMemoryCallback* handler);
    static void add_focusChanged(Tarvik::Action<bool>* handler);
    static void remove_focusChanged(Tarvik::Action<bool>* handler);
    static void add_wantsToQuit(Tarvik::Func<bool>* handler);
    static void remove_wantsToQuit(Tarvik::Func<bool>* handler);
    static void add_quitting(Tarvik::Action<>* handler);
    static void remove_quitting(Tarvik::Action<>* handler);

    // Called by the engine. The quit question asks each handler in order and stops at the first false; a
    // handler that throws is logged and counts as consent.
    static bool Internal_ApplicationWantsToQuit();
    static void Internal_ApplicationQuit();
    static void CallLowMemory();
    static void InvokeFocusChanged(bool focus);
    static void InvokeOnBeforeRender();

    static LowMemoryCallback* lowMemory;
    static LogCallback* s_LogCallbackHandler;
    static LogCallback* s_LogCallbackHandlerThreaded;
    static Tarvik::Action<bool>* focusChanged;
    static Tarvik::Func<bool>* wantsToQuit;
    static Tarvik::Action<>* quitting;
};
} // namespace ZorvaEngine
