#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

#include "Runtime/Export/Application/ApplicationBindings.h"
#include "Runtime/Export/Debug/DebugBindings.h"
#include "Runtime/Export/Debug/GizmoBindings.h"
#include "Runtime/Export/Diagnostics/DiagnosticsUtils.h"
#include "Runtime/Export/PlayerConnection/PlayerConnectionBindings.h"
#include "Runtime/Export/PlayerPrefs/PlayerPrefsBindings.h"
#include "Runtime/Export/Profiler/CustomSamplerBindings.h"
#include "Runtime/Export/Time/TimeBindings.h"
#include "Runtime/Export/iOS/NotificationHelperBindings.h"
#include "Runtime/Export/Scripting/CoroutineBindings.h"
#include "Runtime/Export/Scripting/TextAssetBindings.h"

// Classes sorted by full name without regard to case, each class's calls in their fixed order. Each script
// API adds its rows here, in place, as its native side is built. A row names the call's declared function
// type, so a native end of any other type does not compile.
void RegisterAllInternalCalls()
{
    // ZorvaEngine.Application
#define ZORVA_APPLICATION_CALL(type, name) \
    ScriptingApi::AddInternalCall<type>("ZorvaEngine.Application::" #name, &Application_CUSTOM_##name)
    ZORVA_APPLICATION_CALL(Application_Quit_Function, Quit);
    ZORVA_APPLICATION_CALL(Application_CanStreamedLevelBeLoaded_Function, CanStreamedLevelBeLoaded);
    ZORVA_APPLICATION_CALL(Application_GetBool_Function, get_isPlaying);
    ZORVA_APPLICATION_CALL(Application_GetBool_Function, get_isFocused);
    ZORVA_APPLICATION_CALL(Application_GetInt_Function, get_platform);
    ZORVA_APPLICATION_CALL(Application_SetBool_Function, set_runInBackground);
    ZORVA_APPLICATION_CALL(Application_GetString_Function, get_dataPath);
    ZORVA_APPLICATION_CALL(Application_GetString_Function, get_streamingAssetsPath);
    ZORVA_APPLICATION_CALL(Application_GetString_Function, get_persistentDataPath);
    ZORVA_APPLICATION_CALL(Application_GetString_Function, get_zorvaVersion);
    ZORVA_APPLICATION_CALL(Application_GetString_Function, get_version);
    ZORVA_APPLICATION_CALL(Application_GetString_Function, get_identifier);
    ZORVA_APPLICATION_CALL(Application_GetString_Function, get_cloudProjectId);
    ZORVA_APPLICATION_CALL(Application_RequestAdvertisingIdentifierAsync_Function, RequestAdvertisingIdentifierAsync);
    ZORVA_APPLICATION_CALL(Application_OpenURL_Function, OpenURL);
    ZORVA_APPLICATION_CALL(Application_SetInt_Function, set_targetFrameRate);
    ZORVA_APPLICATION_CALL(Application_SetLogCallbackDefined_Function, SetLogCallbackDefined);
    ZORVA_APPLICATION_CALL(Application_GetInt_Function, get_internetReachability);
#undef ZORVA_APPLICATION_CALL
    // ZorvaEngine.Coroutine
    ScriptingApi::AddInternalCall("ZorvaEngine.Coroutine::ReleaseCoroutine", &Coroutine_CUSTOM_ReleaseCoroutine);
    // ZorvaEngine.Debug
    ScriptingApi::AddInternalCall<Debug_get_isDebugBuild_Function>("ZorvaEngine.Debug::get_isDebugBuild",
                                                                    &Debug_CUSTOM_get_isDebugBuild);
    // ZorvaEngine.DebugLogHandler
    ScriptingApi::AddInternalCall<DebugLogHandler_Internal_Log_Function>("ZorvaEngine.DebugLogHandler::Internal_Log",
                                                                         &DebugLogHandler_CUSTOM_Internal_Log);
    ScriptingApi::AddInternalCall<DebugLogHandler_Internal_LogException_Function>(
        "ZorvaEngine.DebugLogHandler::Internal_LogException", &DebugLogHandler_CUSTOM_Internal_LogException);
    // ZorvaEngine.Diagnostics.Utils
    ScriptingApi::AddInternalCall<DiagnosticsUtils_ForceCrash_Function>("ZorvaEngine.Diagnostics.Utils::ForceCrash",
                                                                        &DiagnosticsUtils::ForceCrash);
    // ZorvaEngine.Gizmos
    ScriptingApi::AddInternalCall<Gizmos_DrawLine_Injected_Function>("ZorvaEngine.Gizmos::DrawLine_Injected",
                                                                     &Gizmos_CUSTOM_DrawLine_Injected);
    ScriptingApi::AddInternalCall<Gizmos_DrawSphere_Injected_Function>("ZorvaEngine.Gizmos::DrawWireSphere_Injected",
                                                                       &Gizmos_CUSTOM_DrawWireSphere_Injected);
    ScriptingApi::AddInternalCall<Gizmos_DrawSphere_Injected_Function>("ZorvaEngine.Gizmos::DrawSphere_Injected",
                                                                       &Gizmos_CUSTOM_DrawSphere_Injected);
    ScriptingApi::AddInternalCall<Gizmos_set_color_Injected_Function>("ZorvaEngine.Gizmos::set_color_Injected",
                                                                      &Gizmos_CUSTOM_set_color_Injected);
    // ZorvaEngine.iOS.NotificationHelper
    ScriptingApi::AddInternalCall<NotificationHelper_Destroy_Function>("ZorvaEngine.iOS.NotificationHelper::DestroyLocal",
                                                                       &NotificationHelper_CUSTOM_DestroyLocal);
    ScriptingApi::AddInternalCall<NotificationHelper_Destroy_Function>(
        "ZorvaEngine.iOS.NotificationHelper::DestroyRemote", &NotificationHelper_CUSTOM_DestroyRemote);
    // ZorvaEngine.PlayerConnectionInternal
#define ZORVA_CONNECTION_CALL(type, name)                                                                              \
    ScriptingApi::AddInternalCall<type>("ZorvaEngine.PlayerConnectionInternal::" #name,                                 \
                                        &PlayerConnectionInternal_CUSTOM_##name)
    ZORVA_CONNECTION_CALL(PlayerConnectionInternal_IsConnected_Function, IsConnected);
    ZORVA_CONNECTION_CALL(PlayerConnectionInternal_NoArguments_Function, Initialize);
    ZORVA_CONNECTION_CALL(PlayerConnectionInternal_MessageId_Function, RegisterInternal);
    ZORVA_CONNECTION_CALL(PlayerConnectionInternal_MessageId_Function, UnregisterInternal);
    ZORVA_CONNECTION_CALL(PlayerConnectionInternal_SendMessage_Function, SendMessage);
    ZORVA_CONNECTION_CALL(PlayerConnectionInternal_NoArguments_Function, PollInternal);
    ZORVA_CONNECTION_CALL(PlayerConnectionInternal_NoArguments_Function, DisconnectAll);
#undef ZORVA_CONNECTION_CALL
    // ZorvaEngine.PlayerPrefs
#define ZORVA_PREFS_CALL(type, name)                                                                                   \
    ScriptingApi::AddInternalCall<type>("ZorvaEngine.PlayerPrefs::" #name, &PlayerPrefs_CUSTOM_##name)
    ZORVA_PREFS_CALL(PlayerPrefs_TrySetInt_Function, TrySetInt);
    ZORVA_PREFS_CALL(PlayerPrefs_TrySetFloat_Function, TrySetFloat);
    ZORVA_PREFS_CALL(PlayerPrefs_TrySetSetString_Function, TrySetSetString);
    ZORVA_PREFS_CALL(PlayerPrefs_GetInt_Function, GetInt);
    ZORVA_PREFS_CALL(PlayerPrefs_GetFloat_Function, GetFloat);
    ZORVA_PREFS_CALL(PlayerPrefs_GetString_Function, GetString);
    ZORVA_PREFS_CALL(PlayerPrefs_HasKey_Function, HasKey);
    ZORVA_PREFS_CALL(PlayerPrefs_DeleteKey_Function, DeleteKey);
    ZORVA_PREFS_CALL(PlayerPrefs_NoArguments_Function, DeleteAll);
    ZORVA_PREFS_CALL(PlayerPrefs_NoArguments_Function, Save);
#undef ZORVA_PREFS_CALL
    // ZorvaEngine.Profiling.CustomSampler
    ScriptingApi::AddInternalCall<CustomSampler_CreateInternal_Function>(
        "ZorvaEngine.Profiling.CustomSampler::CreateInternal", &CustomSampler_CUSTOM_CreateInternal);
    // ZorvaEngine.TextAsset
    ScriptingApi::AddInternalCall<TextAsset_get_bytes_Function>("ZorvaEngine.TextAsset::get_bytes",
                                                                &TextAsset_CUSTOM_get_bytes);
    // ZorvaEngine.Time
#define ZORVA_TIME_CALL(type, name) ScriptingApi::AddInternalCall<type>("ZorvaEngine.Time::" #name, &Time_CUSTOM_##name)
    ZORVA_TIME_CALL(Time_GetFloat_Function, get_time);
    ZORVA_TIME_CALL(Time_GetFloat_Function, get_deltaTime);
    ZORVA_TIME_CALL(Time_GetFloat_Function, get_unscaledTime);
    ZORVA_TIME_CALL(Time_GetFloat_Function, get_unscaledDeltaTime);
    ZORVA_TIME_CALL(Time_GetFloat_Function, get_smoothDeltaTime);
    ZORVA_TIME_CALL(Time_GetFloat_Function, get_timeScale);
    ZORVA_TIME_CALL(Time_set_timeScale_Function, set_timeScale);
    ZORVA_TIME_CALL(Time_GetFloat_Function, get_realtimeSinceStartup);
#undef ZORVA_TIME_CALL
    // ZorvaEngine.UnhandledExceptionHandler
    ScriptingApi::AddInternalCall<UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler_Function>(
        "ZorvaEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler",
        &UnhandledExceptionHandler_CUSTOM_iOSNativeUnhandledExceptionHandler);
    // ZorvaEngine.ZorvaLogWriter
    ScriptingApi::AddInternalCall<ZorvaLogWriter_WriteStringToZorvaLogImpl_Function>(
        "ZorvaEngine.ZorvaLogWriter::WriteStringToZorvaLogImpl", &ZorvaLogWriter_CUSTOM_WriteStringToZorvaLogImpl);
}
