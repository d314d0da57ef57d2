/*
 * Answers the script side's questions about the running player and passes its requests on to the
 * engine and the platform shell. Most functions are thin: they convert a script argument, ask one
 * subsystem and wrap the answer, with paths rebuilt on each call while version and identifier are
 * kept after the first. Log forwarding is the exception to that one-shot pattern. A script call
 * adds or removes a native listener in the module callback record, and from then on that listener
 * calls back into script for the entries it receives. The registrations at the end connect the
 * functions to their script names.
 */
#include "Runtime/Export/Application/ApplicationBindings.h"

#include "Runtime/Misc/PlatformShell.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/BaseClasses/AdvertisingIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "iOS/NetworkReachability.h"

#include <vector>

namespace
{
// This platform's number in the script runtime-platform enumeration.
constexpr int32_t kRuntimePlatformIPhonePlayer = 8;

// Base for both the data path and the streaming assets path, so the two cannot drift apart. A
// bundle at /apps/Game.app gives /apps/Game.app/Data here, and streaming assets then add Raw below
// it. A null bundle path is replaced by an empty string, because a string cannot be built from a
// null pointer.
core::string DataPath()
{
    const char* bundle = ShellBundlePath();
    return AppendPathName(bundle != nullptr ? bundle : "", "Data");
}

// Runs on the posting thread for every entry at the outermost logging level.
void ScriptLogCallback(const LogEntry& entry, LogType type, bool isMainThread)
{
    // Without a scripting manager there is nothing to call, and a thread unknown to the script
    // runtime must not run managed code. Entries logged in either state are dropped for script,
    // not queued.
    if (GetScriptingManager() == nullptr || !ScriptingIsThreadAttached())
        return;
    // Looked up on each entry: the assemblies may have been reloaded since the last one.
    ScriptingMethodPtr method =
        ScriptingMethodLookup("ZorvaEngine.CoreModule.dll", "ZorvaEngine", "Application", "CallLogCallback");
    if (method == nullptr)
        return;
    // Arguments are positional, so the order added here has to match the parameters of
    // CallLogCallback: message, stack trace, type, main-thread flag. Null texts become empty
    // strings first.
    ScriptingInvocation invocation(method);
    invocation.AddString(entry.message != nullptr ? entry.message : "");
    invocation.AddString(entry.stackTrace != nullptr ? entry.stackTrace : "");
    invocation.AddEnum(static_cast<int32_t>(type));
    invocation.AddBoolean(isMainThread);
    // With this cleared, an exception thrown by the script handler comes back through the out
    // parameter and is logged once below, and it does not travel into the code that was logging.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, nullptr, true);
}

// The flag, not the string's content, tells whether the value is known, so an empty result is also
// kept and compute is not run again. Only the native text is cached; a script string is made from
// it on each call.
template <class F> ScriptingStringPtr CachedString(core::string& cache, bool& computed, F compute)
{
    if (!computed)
    {
        cache = compute();
        computed = true;
    }
    return ScriptingStringResult(cache);
}
} // namespace

// Turns the system's flags into the script value: 0 for no connection, 1 for cellular, 2 for any
// other network. Kept apart from the query so that the decision depends on its two arguments
// alone.
int32_t InternetReachabilityFromFlags(bool readable, uint32_t flags)
{
    if (!readable)
        return 0;
    const bool reachable = (flags & ios::ReachabilityFlags::kReachable) != 0;
    const bool connectionRequired = (flags & ios::ReachabilityFlags::kConnectionRequired) != 0;
    const bool cellular = (flags & ios::ReachabilityFlags::kIsWWAN) != 0;
    // A connection that must first be set up counts as unreachable unless it is cellular.
    // Reachable plus connection-required gives 0, the same with the cellular flag gives 1, and
    // reachable alone gives 2. The cellular flag without the reachable flag still gives 0.
    if (!reachable || (connectionRequired && !cellular))
        return 0;
    return cellular ? 1 : 2;
}

// The callback array itself is the state, so this answer cannot disagree with what
// SetLogCallbackDefined last did.
bool IsScriptLogCallbackDefined()
{
    return GetModuleCallbackRecord().logMessage.IsRegistered(&ScriptLogCallback);
}

void Application_CUSTOM_Quit(int32_t exitCode)
{
    GetInputManager().RequestQuit(exitCode);
}

bool Application_CUSTOM_CanStreamedLevelBeLoaded(ScriptingStringPtr levelName_)
{
    ScriptingStringArgument levelName(levelName_);
    const core::string& name = levelName.ToUtf8();
    // Scenes built into the player win, and index 0 is a valid scene, hence the comparison with >=
    // 0. Asset bundles are asked only when the build has no such scene.
    if (GetBuildSettings().GetSceneIndex(name.c_str()) >= 0)
        return true;
    core::string registeredPath, sceneFile, sharedAssets;
    if (!GetAssetBundleManager().ResolveScene(name, registeredPath, sceneFile, sharedAssets))
        return false;
    // A bundle knowing the scene is not enough: both the scene file and its shared assets file
    // must exist for the answer to be true.
    return IsFileCreated(sceneFile) && IsFileCreated(sharedAssets);
}

bool Application_CUSTOM_get_isPlaying()
{
    return IsWorldPlaying();
}

bool Application_CUSTOM_get_isFocused()
{
    return IsPlayerFocused();
}

int32_t Application_CUSTOM_get_platform()
{
    return kRuntimePlatformIPhonePlayer;
}

void Application_CUSTOM_set_runInBackground(bool)
{
    // The system suspends the player in the background whatever is asked.
}

ScriptingStringPtr Application_CUSTOM_get_dataPath()
{
    return ScriptingStringResult(DataPath());
}

ScriptingStringPtr Application_CUSTOM_get_streamingAssetsPath()
{
    return ScriptingStringResult(AppendPathName(DataPath(), "Raw"));
}

ScriptingStringPtr Application_CUSTOM_get_persistentDataPath()
{
    // This getter has a side effect: it creates the documents directory when it is not there yet.
    // A null or empty path, or a failed creation, gives script an empty string and no exception.
    // The check is repeated on each call, so a directory removed meanwhile is made again.
    const char* documents = ShellDocumentsPath();
    const core::string path(documents != nullptr ? documents : "");
    if (!path.empty() && (IsDirectoryCreated(path) || CreateDirectoryRecursive(path)))
        return ScriptingStringResult(path);
    return ScriptingStringResult(core::string());
}

ScriptingStringPtr Application_CUSTOM_get_zorvaVersion()
{
    return ScriptingStringResult(SerializedFile::GetEngineVersionString());
}

ScriptingStringPtr Application_CUSTOM_get_version()
{
    // Each cached getter needs its own pair of statics. Sharing them would make whichever getter
    // ran second return the other's text.
    static core::string cache;
    static bool computed = false;
    return CachedString(cache, computed, [] { return ShellApplicationVersion(); });
}

ScriptingStringPtr Application_CUSTOM_get_identifier()
{
    static core::string cache;
    static bool computed = false;
    return CachedString(cache, computed, [] { return ShellApplicationIdentifier(); });
}

ScriptingStringPtr Application_CUSTOM_get_cloudProjectId()
{
    return ScriptingStringResult(GetPlayerSettings().cloudProjectId);
}

bool Application_CUSTOM_RequestAdvertisingIdentifierAsync(ScriptingObjectPtr callback_)
{
    // The slot lives only until this function returns, so a request answered later needs its own
    // hold on the callback inside RequestFromScript.
    ScriptingReferenceSlot callback(callback_);
    return AdvertisingIdentifier::RequestFromScript(callback.Get());
}

void Application_CUSTOM_OpenURL(ScriptingStringPtr url_)
{
    ScriptingStringArgument url(url_);
    ShellOpenURL(url.ToUtf8().c_str());
}

void Application_CUSTOM_set_targetFrameRate(int32_t frameRate)
{
    SetTargetFrameRate(frameRate);
}

void Application_CUSTOM_SetLogCallbackDefined(bool defined)
{
    ThreadSafeCallbackArray<const LogEntry&, LogType, bool>& callbacks = GetModuleCallbackRecord().logMessage;
    // Defining twice leaves one registration, because a second one could send each entry to script
    // twice.
    if (!defined)
        callbacks.Unregister(&ScriptLogCallback);
    else if (!callbacks.IsRegistered(&ScriptLogCallback))
        callbacks.Register(&ScriptLogCallback);
}

int32_t Application_CUSTOM_get_internetReachability()
{
    uint32_t flags = 0;
    const bool readable = ios::NetworkReachability::GetFlagsForZeroAddress(flags);
    return InternetReachabilityFromFlags(readable, flags);
}

// The second name is the part after Application_CUSTOM_ in the function above. A new binding needs
// both the function and a line here.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, Quit)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, CanStreamedLevelBeLoaded)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_isPlaying)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_isFocused)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_platform)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, set_runInBackground)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_dataPath)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_streamingAssetsPath)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_persistentDataPath)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_zorvaVersion)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_version)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_identifier)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_cloudProjectId)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, RequestAdvertisingIdentifierAsync)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, OpenURL)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, set_targetFrameRate)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, SetLogCallbackDefined)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Application, get_internetReachability)
