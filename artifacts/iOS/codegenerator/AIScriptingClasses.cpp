/*
 * Calls the navigation table's pre-update script method without arguments, handing the caller's
 * exception slot straight to RunManagedCallback.
 */
#include "artifacts/iOS/codegenerator/AIScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

void Invoke_NavMesh_Internal_CallOnNavMeshPreUpdate(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(AIScriptingClasses::Get().navMesh_Internal_CallOnNavMeshPreUpdate);
    RunManagedCallback(invocation, exception);
}
