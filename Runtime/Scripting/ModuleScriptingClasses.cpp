/*
 * Does the work of the module tables that needs no template: looking up entries, allocating and
 * freeing the record, and registering the start and shutdown functions. The required flag of an
 * entry picks between two lookups for a class and two for a method. The three runners share one
 * preparation step, which resets the caller's exception slot and holds back the call when the
 * method is null.
 */
#include "Runtime/Scripting/ModuleScriptingClasses.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstring>

namespace
{
namespace moduletables
{
// Every table record is allocated from its own generated source at this line.
constexpr int kRecordLine = 20;

// A missing method is not called; true when the call may go ahead with its slot set up.
bool PrepareManagedCallback(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    // Done before the method is tested, so a caller never finds an earlier call's exception in the
    // slot after a call that was skipped.
    if (exception != nullptr)
    {
        *exception = nullptr;
        invocation.logException = false;
    }
    return invocation.method != nullptr;
}
} // namespace moduletables
} // namespace


ScriptingClassPtr LookupModuleScriptingClass(const char* assembly, bool required, const char* nameSpace,
                                             const char* className)
{
    return required ? ScriptingClassLookupRequired(assembly, nameSpace, className)
                    : ScriptingClassLookupNested(assembly, nameSpace, className);
}

ScriptingMethodPtr LookupModuleScriptingMethod(const char* assembly, bool required, const char* nameSpace,
                                               const char* className, const char* methodName)
{
    return required ? ScriptingMethodLookupRequired(assembly, nameSpace, className, methodName)
                    : ScriptingMethodLookup(assembly, nameSpace, className, methodName);
}

void* AllocateModuleScriptingRecord(size_t size, const char* sourceFile)
{
    void* record =
        AllocateWithLabel(size, ZORVA_DEFAULT_ALIGNMENT, kMemScriptManager, 0, sourceFile, moduletables::kRecordLine);
    // The table is published before LookUpEntries fills it, so an entry that is read too early has
    // to be null.
    std::memset(record, 0, size);
    return record;
}

void FreeModuleScriptingRecord(void* record)
{
    // Null arrives on a table's first build, when Initialize frees the previous record and there
    // is none.
    if (record != nullptr)
        ZORVA_FREE(kMemScriptManager, record);
}

void RegisterModuleScriptingTable(void (*initialize)(), void (*cleanup)())
{
    CommonScriptingClasses::RegisterModuleCallbacks(initialize, cleanup);
}

void RunManagedCallback(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    if (moduletables::PrepareManagedCallback(invocation, exception))
        invocation.Invoke(exception);
}

bool RunManagedCallbackBool(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    return moduletables::PrepareManagedCallback(invocation, exception) && invocation.InvokeBool(exception);
}

int32_t RunManagedCallbackInt(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    // A result of 0 can mean a missing method, an exception or a real 0; only the slot tells the
    // exception apart.
    return moduletables::PrepareManagedCallback(invocation, exception) ? invocation.InvokeInt(exception) : 0;
}
