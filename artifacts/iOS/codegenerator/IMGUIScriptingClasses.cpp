/*
 * Calls static-looking GUI entry points of the script side from native code. Each function takes
 * its method from the module table, adds the arguments to an invocation one by one, and runs it
 * with the caller's exception slot. Results, where there are any, come straight back from the run
 * helper.
 */
#include "artifacts/iOS/codegenerator/IMGUIScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

void Invoke_Event_Internal_MakeMasterEventCurrent(int32_t displayIndex, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(IMGUIScriptingClasses::Get().event_Internal_MakeMasterEventCurrent);
    invocation.AddInt(displayIndex);
    RunManagedCallback(invocation, exception);
}

void Invoke_GUI_CallWindowDelegate(ScriptingObjectPtr callback, int32_t windowID, int32_t secondID,
                                   ScriptingObjectPtr skin, int32_t flag, float width, float height,
                                   ScriptingObjectPtr style, ScriptingExceptionPtr* exception)
{
    // Arguments are positional, so the order of the Add calls must match the script method's
    // parameters. The compiler does not catch a swap of equal kinds: with windowID 3 and secondID
    // 7, exchanging the two AddInt lines would still build and draw with ID 7.
    ScriptingInvocation invocation(IMGUIScriptingClasses::Get().gui_CallWindowDelegate);
    invocation.AddObject(callback);
    invocation.AddInt(windowID);
    invocation.AddInt(secondID);
    invocation.AddObject(skin);
    invocation.AddInt(flag);
    invocation.AddFloat(width);
    invocation.AddFloat(height);
    invocation.AddObject(style);
    RunManagedCallback(invocation, exception);
}

int32_t Invoke_GUITargetAttribute_GetGUITargetAttrValue(ScriptingObjectPtr type, const char* methodName,
                                                        ScriptingExceptionPtr* exception)
{
    // The type object goes first and the method name second; the text is passed as a
    // zero-terminated string.
    ScriptingInvocation invocation(IMGUIScriptingClasses::Get().guiTargetAttribute_GetGUITargetAttrValue);
    invocation.AddObject(type);
    invocation.AddString(methodName);
    return RunManagedCallbackInt(invocation, exception);
}

bool Invoke_GUIUtility_EndGUIFromException(ScriptingObjectPtr raised, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(IMGUIScriptingClasses::Get().guiUtility_EndGUIFromException);
    // The raised exception is an ordinary argument here, separate from the slot, which receives
    // only what this call itself throws.
    invocation.AddObject(raised);
    return RunManagedCallbackBool(invocation, exception);
}

void Invoke_GUIUtility_BeginGUI(int32_t first, int32_t instanceID, int32_t third, ScriptingExceptionPtr* exception)
{
    // The three integers look alike to the compiler, so their order here is the only thing that
    // tells them apart.
    ScriptingInvocation invocation(IMGUIScriptingClasses::Get().guiUtility_BeginGUI);
    invocation.AddInt(first);
    invocation.AddInt(instanceID);
    invocation.AddInt(third);
    RunManagedCallback(invocation, exception);
}

void Invoke_GUIUtility_EndGUI(int32_t third, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(IMGUIScriptingClasses::Get().guiUtility_EndGUI);
    invocation.AddInt(third);
    RunManagedCallback(invocation, exception);
}

void Invoke_GUIUtility_MarkGUIChanged(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(IMGUIScriptingClasses::Get().guiUtility_MarkGUIChanged);
    RunManagedCallback(invocation, exception);
}

void Invoke_GUIUtility_RemoveCapture(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(IMGUIScriptingClasses::Get().guiUtility_RemoveCapture);
    RunManagedCallback(invocation, exception);
}

void Invoke_GUIUtility_TakeCapture(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(IMGUIScriptingClasses::Get().guiUtility_TakeCapture);
    RunManagedCallback(invocation, exception);
}
