#include "artifacts/iOS/codegenerator/AIScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

void Invoke_NavMesh_Internal_CallOnNavMeshPreUpdate(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(
        AIScriptingClasses::Get(AIScriptingMethods::kNavMesh_Internal_CallOnNavMeshPreUpdate));
    InvokeModuleEntryPoint(invocation, exception);
}
