#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

#include "Runtime/Export/Debug/DebugBindings.h"
#include "Runtime/Export/Math/MathBindings.h"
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
    // ZorvaEngine.Mathf
    Register_ZorvaEngine_Mathf_GammaToLinearSpace();
    Register_ZorvaEngine_Mathf_LinearToGammaSpace();
    Register_ZorvaEngine_Mathf_NextPowerOfTwo();
    Register_ZorvaEngine_Mathf_PerlinNoise();
    // ZorvaEngine.Matrix4x4
    Register_ZorvaEngine_Matrix4x4_GetLossyScale_Injected();
    Register_ZorvaEngine_Matrix4x4_TRS_Injected();
    // ZorvaEngine.Quaternion
    Register_ZorvaEngine_Quaternion_AngleAxis_Injected();
    Register_ZorvaEngine_Quaternion_Internal_FromEulerRad_Injected();
    Register_ZorvaEngine_Quaternion_Internal_ToEulerRad_Injected();
    Register_ZorvaEngine_Quaternion_Inverse_Injected();
    Register_ZorvaEngine_Quaternion_Lerp_Injected();
    Register_ZorvaEngine_Quaternion_LookRotation_Injected();
    Register_ZorvaEngine_Quaternion_Slerp_Injected();
    // ZorvaEngine.Random
    Register_ZorvaEngine_Random_get_insideUnitSphere_Injected();
    Register_ZorvaEngine_Random_get_state_Injected();
    Register_ZorvaEngine_Random_get_value();
    Register_ZorvaEngine_Random_GetRandomUnitCircle();
    Register_ZorvaEngine_Random_InitState();
    Register_ZorvaEngine_Random_Range();
    Register_ZorvaEngine_Random_RandomRangeInt();
    Register_ZorvaEngine_Random_set_state_Injected();
    // ZorvaEngine.TextAsset
    ScriptingApi::AddInternalCall<TextAsset_get_bytes_Function>("ZorvaEngine.TextAsset::get_bytes",
                                                                &TextAsset_CUSTOM_get_bytes);
}
