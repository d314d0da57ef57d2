/*
 * Calls the static script method behind the canvas event, without a target object or arguments.
 */
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

void Invoke_Canvas_SendWillRenderCanvases(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(UIScriptingClasses::Get().canvas_SendWillRenderCanvases);
    RunManagedCallback(invocation, exception);
}
