/*
 * Each invoker looks up its method in the terrain table, adds the arguments in the script's
 * parameter order and leaves the call to RunManagedCallback.
 */
#include "artifacts/iOS/codegenerator/TerrainScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

static_assert(sizeof(RectInt) == 4 * sizeof(int32_t), "the region reaches the script as four 32-bit integers");

void Invoke_TerrainCallbacks_InvokeHeightmapChangedCallback(ScriptingObjectPtr terrain, RectInt region, bool flag,
                                                            ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(TerrainScriptingClasses::Get().terrainCallbacks_InvokeHeightmapChangedCallback);
    invocation.AddObject(terrain);
    // This is the address of the by-value parameter, so the pointer the script receives is valid
    // only until this invoker returns.
    invocation.AddStruct(&region);
    invocation.AddBoolean(flag);
    RunManagedCallback(invocation, exception);
}

void Invoke_TerrainUtility_AutoConnect(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(TerrainScriptingClasses::Get().terrainUtility_AutoConnect);
    // A null slot is passed on unchanged, so neither invoker tests it.
    RunManagedCallback(invocation, exception);
}
