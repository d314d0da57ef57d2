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
