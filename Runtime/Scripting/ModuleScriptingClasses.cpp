#include "Runtime/Scripting/ModuleScriptingClasses.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

void LookupModuleScriptingMethods(const char* assembly, const ModuleScriptingMethodName* names, size_t count,
                                  ScriptingMethodPtr* methods)
{
    for (size_t i = 0; i < count; ++i)
        methods[i] =
            ScriptingMethodLookupRequired(assembly, names[i].nameSpace, names[i].className, names[i].methodName);
}

void RegisterModuleScriptingTable(void (*initialize)(), void (*cleanup)())
{
    CommonScriptingClasses::RegisterModuleCallbacks(initialize, cleanup);
}

void InvokeModuleEntryPoint(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
    {
        *exception = nullptr;
        invocation.logException = false;
    }
    if (invocation.method == nullptr)
        return;
    invocation.Invoke(exception);
}
