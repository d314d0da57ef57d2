#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

#include "Runtime/Export/Application/ApplicationBindings.h"
#include "Runtime/Export/Debug/DebugBindings.h"
#include "Runtime/Export/Debug/GizmoBindings.h"
#include "Runtime/Export/Diagnostics/DiagnosticsUtils.h"
#include "Runtime/Export/PlayerConnection/PlayerConnectionBindings.h"
#include "Runtime/Export/PlayerPrefs/PlayerPrefsBindings.h"
#include "Runtime/Export/Profiler/CustomSamplerBindings.h"
#include "Runtime/Export/Scripting/CoroutineBindings.h"
#include "Runtime/Export/Scripting/TextAssetBindings.h"
#include "Runtime/Export/Time/TimeBindings.h"
#include "Runtime/Export/iOS/NotificationHelperBindings.h"

// Classes sorted by full name without regard to case, each class's calls in their fixed order. Each script
// API adds its rows here, in place, as its native side is built. A row names the call's declared function
// type, so a native end of any other type does not compile; or it calls the call's registration function.
void RegisterAllInternalCalls()
{
    // ZorvaEngine.Application
    Register_ZorvaEngine_Application_Quit();
    Register_ZorvaEngine_Application_CanStreamedLevelBeLoaded();
    Register_ZorvaEngine_Application_get_isPlaying();
    Register_ZorvaEngine_Application_get_isFocused();
    Register_ZorvaEngine_Application_get_platform();
    Register_ZorvaEngine_Application_set_runInBackground();
    Register_ZorvaEngine_Application_get_dataPath();
    Register_ZorvaEngine_Application_get_streamingAssetsPath();
    Register_ZorvaEngine_Application_get_persistentDataPath();
    Register_ZorvaEngine_Application_get_zorvaVersion();
    Register_ZorvaEngine_Application_get_version();
    Register_ZorvaEngine_Application_get_identifier();
    Register_ZorvaEngine_Application_get_cloudProjectId();
    Register_ZorvaEngine_Application_RequestAdvertisingIdentifierAsync();
    Register_ZorvaEngine_Application_OpenURL();
    Register_ZorvaEngine_Application_set_targetFrameRate();
    Register_ZorvaEngine_Application_SetLogCallbackDefined();
    Register_ZorvaEngine_Application_get_internetReachability();
    // ZorvaEngine.Coroutine
    ScriptingApi::AddInternalCall("ZorvaEngine.Coroutine::ReleaseCoroutine", &Coroutine_CUSTOM_ReleaseCoroutine);
    // ZorvaEngine.Debug
    Register_ZorvaEngine_Debug_get_isDebugBuild();
    // ZorvaEngine.DebugLogHandler
    Register_ZorvaEngine_DebugLogHandler_Internal_Log();
    Register_ZorvaEngine_DebugLogHandler_Internal_LogException();
    // ZorvaEngine.Diagnostics.Utils
    Register_ZorvaEngine_Diagnostics_Utils_ForceCrash();
    // ZorvaEngine.Gizmos
    Register_ZorvaEngine_Gizmos_DrawLine_Injected();
    Register_ZorvaEngine_Gizmos_DrawWireSphere_Injected();
    Register_ZorvaEngine_Gizmos_DrawSphere_Injected();
    Register_ZorvaEngine_Gizmos_set_color_Injected();
    // ZorvaEngine.iOS.NotificationHelper
    Register_ZorvaEngine_iOS_NotificationHelper_DestroyLocal();
    Register_ZorvaEngine_iOS_NotificationHelper_DestroyRemote();
    // ZorvaEngine.PlayerConnectionInternal
    Register_ZorvaEngine_PlayerConnectionInternal_IsConnected();
    Register_ZorvaEngine_PlayerConnectionInternal_Initialize();
    Register_ZorvaEngine_PlayerConnectionInternal_RegisterInternal();
    Register_ZorvaEngine_PlayerConnectionInternal_UnregisterInternal();
    Register_ZorvaEngine_PlayerConnectionInternal_SendMessage();
    Register_ZorvaEngine_PlayerConnectionInternal_PollInternal();
    Register_ZorvaEngine_PlayerConnectionInternal_DisconnectAll();
    // ZorvaEngine.PlayerPrefs
    Register_ZorvaEngine_PlayerPrefs_TrySetInt();
    Register_ZorvaEngine_PlayerPrefs_TrySetFloat();
    Register_ZorvaEngine_PlayerPrefs_TrySetSetString();
    Register_ZorvaEngine_PlayerPrefs_GetInt();
    Register_ZorvaEngine_PlayerPrefs_GetFloat();
    Register_ZorvaEngine_PlayerPrefs_GetString();
    Register_ZorvaEngine_PlayerPrefs_HasKey();
    Register_ZorvaEngine_PlayerPrefs_DeleteKey();
    Register_ZorvaEngine_PlayerPrefs_DeleteAll();
    Register_ZorvaEngine_PlayerPrefs_Save();
    // ZorvaEngine.Profiling.CustomSampler
    Register_ZorvaEngine_Profiling_CustomSampler_CreateInternal();
    // ZorvaEngine.TextAsset
    ScriptingApi::AddInternalCall<TextAsset_get_bytes_Function>("ZorvaEngine.TextAsset::get_bytes",
                                                                &TextAsset_CUSTOM_get_bytes);
    // ZorvaEngine.Time
    Register_ZorvaEngine_Time_get_time();
    Register_ZorvaEngine_Time_get_deltaTime();
    Register_ZorvaEngine_Time_get_unscaledTime();
    Register_ZorvaEngine_Time_get_unscaledDeltaTime();
    Register_ZorvaEngine_Time_get_smoothDeltaTime();
    Register_ZorvaEngine_Time_get_timeScale();
    Register_ZorvaEngine_Time_set_timeScale();
    Register_ZorvaEngine_Time_get_realtimeSinceStartup();
    // ZorvaEngine.UnhandledExceptionHandler
    Register_ZorvaEngine_UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler();
    // ZorvaEngine.ZorvaLogWriter
    Register_ZorvaEngine_ZorvaLogWriter_WriteStringToZorvaLogImpl();
}
