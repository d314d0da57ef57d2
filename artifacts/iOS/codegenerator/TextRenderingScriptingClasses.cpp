/*
 * Passes a font's script object to one static script method, as the call's argument and not as its
 * target.
 */
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

void Invoke_Font_InvokeTextureRebuilt_Internal(ScriptingObjectPtr font, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(TextRenderingScriptingClasses::Get().font_InvokeTextureRebuilt_Internal);
    invocation.AddObject(font);
    RunManagedCallback(invocation, exception);
}
