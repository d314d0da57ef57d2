#include "Runtime/Misc/BeforeRenderStep.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

void InvokeOnBeforeRenderHook(int)
{
    if (GetMonoManager() == nullptr || !CoreScriptingClasses::IsBuilt())
        return;
    if (ScriptingMethodPtr method = CoreScriptingClasses::Get().application_InvokeOnBeforeRender)
        ScriptingInvocation(method).Invoke();
}
