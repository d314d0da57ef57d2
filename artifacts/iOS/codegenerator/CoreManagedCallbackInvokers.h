#pragma once
// Engine events handed to fixed script methods of the core module. Each invoker takes the method's
// arguments, then an optional exception slot: with a slot a raised exception lands there unlogged; without
// one the invocation logs it. A method missing from the core table is not called: the answer is false (or
// null, or nothing happens).

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

bool Invoke_Application_Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception = nullptr);
void Invoke_Application_Internal_ApplicationQuit(ScriptingExceptionPtr* exception = nullptr);
void Invoke_Application_InvokeFocusChanged(bool hasFocus, ScriptingExceptionPtr* exception = nullptr);
bool Invoke_Debug_CallOverridenDebugHandler(ScriptingObjectPtr exceptionObject, ScriptingObjectPtr context,
                                            ScriptingExceptionPtr* exception = nullptr);
// The mouse messages of the frame to the objects under the pointer; the GUI took the mouse for the next frame.
void Invoke_SendMouseEvents_DoSendMouseEvents(int32_t skipTextureCameras, ScriptingExceptionPtr* exception = nullptr);
void Invoke_SendMouseEvents_SetMouseMoved(ScriptingExceptionPtr* exception = nullptr);
void Invoke_ZorvaSynchronizationContext_ExecuteTasks(ScriptingExceptionPtr* exception = nullptr);
void Invoke_ZorvaSynchronizationContext_InitializeSynchronizationContext(ScriptingExceptionPtr* exception = nullptr);
// Scene events: scenes travel as their handle (0: none); the load mode as the script enumeration's value.
void Invoke_SceneManager_Internal_SceneLoaded(int32_t handle, int32_t mode, ScriptingExceptionPtr* exception = nullptr);
void Invoke_SceneManager_Internal_SceneUnloaded(int32_t handle, ScriptingExceptionPtr* exception = nullptr);
void Invoke_SceneManager_Internal_ActiveSceneChanged(int32_t previousHandle, int32_t newHandle,
                                                     ScriptingExceptionPtr* exception = nullptr);
void Invoke_AsyncOperation_InvokeCompletionEvent(ScriptingObjectPtr operation,
                                                 ScriptingExceptionPtr* exception = nullptr);
// The script reflection-probe system: the built-in system, its installation, the settings' wrapper and the
// wrapper's tick (false in, the method's answer out and returned; false without a wrapper).
ScriptingObjectPtr Invoke_BuiltinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New(
    ScriptingExceptionPtr* exception = nullptr);
void Invoke_ScriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
    ScriptingObjectPtr system, ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr
Invoke_ScriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(
    ScriptingExceptionPtr* exception = nullptr);
bool Invoke_ScriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
    ScriptingObjectPtr wrapper, bool* result = nullptr, ScriptingExceptionPtr* exception = nullptr);
// A batch renderer group's culling pass: the group's script object, its output record and the pass's LOD
// parameters, both by reference.
void Invoke_BatchRendererGroup_InvokeOnPerformCulling(ScriptingObjectPtr group, void* cullingOutput,
                                                      void* lodParameters, ScriptingExceptionPtr* exception = nullptr);
// The pipeline's answer for a lightmap bake type, as one byte (0 before the call).
void Invoke_SupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef(int32_t bakeType, uint8_t* answer,
                                                                        ScriptingExceptionPtr* exception = nullptr);
