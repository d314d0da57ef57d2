#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Runtime/Export/Debug/DebugBindings.h"
#include "Runtime/Export/Scripting/CoroutineBindings.h"
#include "Runtime/Export/Scripting/TextAssetBindings.h"

// Classes sorted by full name without regard to case, each class's calls in their fixed order. Each script
// API adds its rows here, in place, as its native side is built. A row names the call's declared function
// type, so a native end of any other type does not compile.
void RegisterAllInternalCalls()
{
    // ZorvaEngine.Coroutine
    ScriptingApi::AddInternalCall("ZorvaEngine.Coroutine::ReleaseCoroutine", &Coroutine_CUSTOM_ReleaseCoroutine);
    // ZorvaEngine.DebugLogHandler
    ScriptingApi::AddInternalCall<DebugLogHandler_Internal_Log_Function>("ZorvaEngine.DebugLogHandler::Internal_Log",
                                                                         &DebugLogHandler_CUSTOM_Internal_Log);
    // ZorvaEngine.JsonUtility
    ScriptingApi::AddInternalCall<JsonUtility_ToJsonInternal_Function>("ZorvaEngine.JsonUtility::ToJsonInternal",
                                                                       &JsonUtility_CUSTOM_ToJsonInternal);
    ScriptingApi::AddInternalCall<JsonUtility_FromJsonInternal_Function>("ZorvaEngine.JsonUtility::FromJsonInternal",
                                                                         &JsonUtility_CUSTOM_FromJsonInternal);
    // ZorvaEngine.TextAsset
    ScriptingApi::AddInternalCall<TextAsset_get_bytes_Function>("ZorvaEngine.TextAsset::get_bytes",
                                                                &TextAsset_CUSTOM_get_bytes);
}
