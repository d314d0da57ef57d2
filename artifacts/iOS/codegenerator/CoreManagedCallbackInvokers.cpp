/*
 * Hands engine events to fixed script methods, one free function per method. Each function reads
 * its method from CoreScriptingClasses on every call, keeping no copy here, and leaves early
 * through Missing when the entry is null. Otherwise it builds a ScriptingInvocation on the stack,
 * adds the arguments in order and finishes through RunVoid, RunBool or RunObject. Those three
 * prepare the exception slot with InvokerSlot just before the call, so all invokers share one rule
 * for clearing and logging.
 */
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

namespace
{
// A caller's slot turns logging off; without one the invoker's own slot is used and the invocation logs.
struct InvokerSlot
{
    // Has to be built before the invocation runs, since it changes the invocation's logging flag.
    // It also clears the chosen slot, so an exception left from an earlier call is not taken for a
    // new one.
    explicit InvokerSlot(ScriptingInvocation& invocation, ScriptingExceptionPtr* callerSlot)
        : slot(callerSlot != nullptr ? callerSlot : &own)
    {
        if (callerSlot != nullptr)
            invocation.logException = false;
        *slot = nullptr;
    }
    ScriptingExceptionPtr own = nullptr;
    // May point at this object's own member, so a copy of an InvokerSlot would still refer to the
    // first one's slot.
    ScriptingExceptionPtr* slot;
};

void RunVoid(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    InvokerSlot slot(invocation, exception);
    invocation.Invoke(slot.slot);
}

bool RunBool(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    InvokerSlot slot(invocation, exception);
    return invocation.InvokeBool(slot.slot);
}

// Reads the slot after the call and gives null when an exception was raised, so callers need not
// look at the exception before using the result.
ScriptingObjectPtr RunObject(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    InvokerSlot slot(invocation, exception);
    ScriptingObjectPtr result = invocation.Invoke(slot.slot);
    return *slot.slot == nullptr ? result : nullptr;
}

// True tells the invoker to return its fallback at once. The caller's slot is cleared in that
// case, because no InvokerSlot will be built to do it.
bool Missing(ScriptingMethodPtr method, ScriptingExceptionPtr* exception)
{
    // The table build has logged the miss already.
    if (method != nullptr)
        return false;
    if (exception != nullptr)
        *exception = nullptr;
    return true;
}
} // namespace

// False means either that the script method answered false or that the table lacks it; the two
// look the same to the caller.
bool Invoke_Application_Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().application_Internal_ApplicationWantsToQuit;
    if (Missing(method, exception))
        return false;
    ScriptingInvocation invocation(method);
    return RunBool(invocation, exception);
}

void Invoke_Application_Internal_ApplicationQuit(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().application_Internal_ApplicationQuit;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    RunVoid(invocation, exception);
}

void Invoke_Application_InvokeFocusChanged(bool hasFocus, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().application_InvokeFocusChanged;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddBoolean(hasFocus);
    RunVoid(invocation, exception);
}

// Neither object is checked here: a null exception object or context is added as an argument like
// any other.
bool Invoke_Debug_CallOverridenDebugHandler(ScriptingObjectPtr exceptionObject, ScriptingObjectPtr context,
                                            ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().debug_CallOverridenDebugHandler;
    if (Missing(method, exception))
        return false;
    ScriptingInvocation invocation(method);
    invocation.AddObject(exceptionObject);
    invocation.AddObject(context);
    return RunBool(invocation, exception);
}

void Invoke_SendMouseEvents_DoSendMouseEvents(int32_t skipTextureCameras, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().sendMouseEvents_DoSendMouseEvents;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(skipTextureCameras);
    RunVoid(invocation, exception);
}

void Invoke_SendMouseEvents_SetMouseMoved(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().sendMouseEvents_SetMouseMoved;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    RunVoid(invocation, exception);
}

void Invoke_ZorvaSynchronizationContext_ExecuteTasks(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().zorvaSynchronizationContext_ExecuteTasks;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    RunVoid(invocation, exception);
}

void Invoke_ZorvaSynchronizationContext_InitializeSynchronizationContext(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method =
        CoreScriptingClasses::Get().zorvaSynchronizationContext_InitializeSynchronizationContext;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    RunVoid(invocation, exception);
}

void Invoke_SceneManager_Internal_SceneLoaded(int32_t handle, int32_t mode, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().sceneManager_Internal_SceneLoaded;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    // The script method takes the scene as a struct, and the handle stands in for it by address.
    // The parameter lives until this function returns, so the address holds throughout the call.
    invocation.AddStruct(&handle);
    invocation.AddEnum(mode);
    RunVoid(invocation, exception);
}

void Invoke_SceneManager_Internal_SceneUnloaded(int32_t handle, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().sceneManager_Internal_SceneUnloaded;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddStruct(&handle);
    RunVoid(invocation, exception);
}

void Invoke_SceneManager_Internal_ActiveSceneChanged(int32_t previousHandle, int32_t newHandle,
                                                     ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().sceneManager_Internal_ActiveSceneChanged;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    // Arguments reach the script in the order they are added, so the previous scene has to come
    // before the new one.
    invocation.AddStruct(&previousHandle);
    invocation.AddStruct(&newHandle);
    RunVoid(invocation, exception);
}

void Invoke_AsyncOperation_InvokeCompletionEvent(ScriptingObjectPtr operation, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().asyncOperation_InvokeCompletionEvent;
    if (Missing(method, exception) || operation == nullptr)
        return;
    // An instance method: the operation is the invocation's target, not an argument, which is why
    // a null one returns above without a call.
    ScriptingInvocation invocation(operation, method);
    RunVoid(invocation, exception);
}

ScriptingObjectPtr
Invoke_BuiltinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().builtinRuntimeReflectionSystem_New;
    if (Missing(method, exception))
        return nullptr;
    // Invoked without a target object: the new system is the script method's return value, and
    // nothing is created on this side.
    ScriptingInvocation invocation(method);
    return RunObject(invocation, exception);
}

void Invoke_ScriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
    ScriptingObjectPtr system, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().reflectionSystemSettings_set_system;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    // A null system is passed on to the script setter, not filtered out here.
    invocation.AddObject(system);
    RunVoid(invocation, exception);
}

ScriptingObjectPtr
Invoke_ScriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(
    ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().reflectionSystemSettings_get_instance;
    if (Missing(method, exception))
        return nullptr;
    ScriptingInvocation invocation(method);
    return RunObject(invocation, exception);
}

// The script method's answer comes back through a by-reference argument, not as a return value, so
// this runs as a void call and reads the local afterwards.
bool Invoke_ScriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
    ScriptingObjectPtr wrapper, bool* result, ScriptingExceptionPtr* exception)
{
    bool answer = false;
    ScriptingMethodPtr method = CoreScriptingClasses::Get().reflectionSystemWrapper_TickRealtimeProbes;
    // With a null wrapper Missing has not cleared the caller's slot, so the else branch does it;
    // both ways of skipping the call end with a null exception and a false answer.
    if (!Missing(method, exception) && wrapper != nullptr)
    {
        ScriptingInvocation invocation(wrapper, method);
        invocation.AddStruct(&answer);
        RunVoid(invocation, exception);
    }
    else if (exception != nullptr)
        *exception = nullptr;
    // The out parameter is optional and gets the same value as the return, also when no call was
    // made.
    if (result != nullptr)
        *result = answer;
    return answer;
}

void Invoke_BatchRendererGroup_InvokeOnPerformCulling(ScriptingObjectPtr group, void* cullingOutput,
                                                      void* lodParameters, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CoreScriptingClasses::Get().batchRendererGroup_InvokeOnPerformCulling;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    // The group is the first argument here, not the target as in the completion event above, and
    // the two records follow by address.
    invocation.AddObject(group);
    invocation.AddStruct(cullingOutput);
    invocation.AddStruct(lodParameters);
    RunVoid(invocation, exception);
}

// Unlike the exception slot, answer is required: it is written before the method is looked up, so
// a missing method reads as 0.
void Invoke_SupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef(int32_t bakeType, uint8_t* answer,
                                                                        ScriptingExceptionPtr* exception)
{
    *answer = 0;
    ScriptingMethodPtr method = CoreScriptingClasses::Get().supportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef;
    if (Missing(method, exception))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddEnum(bakeType);
    // The address itself travels as a pointer-sized value and the script method writes the byte
    // through it, so the caller's byte must stay valid until the call returns.
    invocation.AddIntPtr(answer);
    RunVoid(invocation, exception);
}
