#pragma once
// A feature module's scripting-class table: the static script methods that engine code calls by name (its
// engine entry points), found in the module's own assembly in one pass on first use, rebuilt at every
// scripting start and dropped at shutdown, like the core module's table. A missing method logs the miss
// once per build and is then simply not called.
//
//     struct AIScriptingMethods
//     {
//         static constexpr const char* kAssembly = "ZorvaEngine.AIModule.dll";
//         enum Index { kNavMesh_Internal_CallOnNavMeshPreUpdate, kCount };
//         static constexpr ModuleScriptingMethodName kNames[kCount] = {
//             {"ZorvaEngine.AI", "NavMesh", "Internal_CallOnNavMeshPreUpdate"}};
//     };
//     ScriptingInvocation call(ModuleScriptingClasses<AIScriptingMethods>::Get(AIScriptingMethods::k...));
//
// Entry points run on the main thread; they raise their script event and do nothing without a handler.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>

class ScriptingInvocation;

struct ModuleScriptingMethodName
{
    const char* nameSpace;
    const char* className;
    const char* methodName;
};

// Fills each entry with the named static method of the assembly (null, with "Unable to find method" logged,
// when absent).
void LookupModuleScriptingMethods(const char* assembly, const ModuleScriptingMethodName* names, size_t count,
                                  ScriptingMethodPtr* methods);
// Enters a table's build and clean-up with the scripting start and shutdown, once.
void RegisterModuleScriptingTable(void (*initialize)(), void (*cleanup)());
// Runs an entry point. With a caller's slot the script exception lands there unlogged; without one the
// invocation logs it. A missing method (null) is not called.
void InvokeModuleEntryPoint(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception);

template <class Methods> class ModuleScriptingClasses
{
public:
    static ScriptingMethodPtr Get(typename Methods::Index index)
    {
        if (!s_Built)
        {
            Initialize();
            RegisterModuleScriptingTable(&Initialize, &Cleanup);
        }
        return s_Methods[index];
    }
    static bool IsBuilt() { return s_Built; }
    static void Initialize()
    {
        LookupModuleScriptingMethods(Methods::kAssembly, Methods::kNames, Methods::kCount, s_Methods);
        s_Built = true;
    }
    static void Cleanup()
    {
        for (ScriptingMethodPtr& method : s_Methods)
            method = nullptr;
        s_Built = false;
    }

private:
    static inline ScriptingMethodPtr s_Methods[Methods::kCount] = {};
    static inline bool s_Built = false;
};
