#pragma once
// A feature module's scripting-class table: the script classes and methods that the module's engine code
// reads, found in the module's own assembly in one pass the first time the module asks for the table,
// rebuilt at every later scripting start and freed at every shutdown, like the core module's table. A
// table nobody asks for is never built.
//
// The record holds one pointer per entry, sorted by full class name without regard to case, a class's
// methods after its class entry. Each entry has one of four lookup kinds; a required entry that is missing
// logs the miss once per build ("Unable to find type ...", "Unable to find method ..."), an optional one
// stays null silently. A table is declared from its list of entries:
//
//     #define ZORVA_AI_SCRIPTING_CLASSES(CLASS, METHOD) (each line but the last ends in a backslash)
//         METHOD(navMesh_Internal_CallOnNavMeshPreUpdate, true, "ZorvaEngine.AI", "NavMesh", "Internal_...")
//         CLASS(navMeshBuildSource, false, "ZorvaEngine.AI", "NavMeshBuildSource")
//     struct AIScriptingClasses : ModuleScriptingClasses<AIScriptingClasses>
//     {
//         ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_AI_SCRIPTING_CLASSES, "ZorvaEngine.AIModule.dll",
//                                      "artifacts/iOS/codegenerator/AIScriptingClasses")
//     };
//
//     ScriptingInvocation call(AIScriptingClasses::Get().navMesh_Internal_CallOnNavMeshPreUpdate);
//
// The second argument of CLASS and METHOD says whether the entry is required. Tables are built, read and
// freed on the main thread.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class ScriptingInvocation;

enum ScriptingLookupKind : uint8_t
{
    kScriptingClassLookupRequired,
    kScriptingClassLookupNested, // an optional class
    kScriptingMethodLookupRequired,
    kScriptingMethodLookup, // an optional method
};

// One entry of a table as the build looks it up; methodName is null for a class entry.
struct ModuleScriptingEntry
{
    ScriptingLookupKind kind;
    const char* nameSpace;
    const char* className;
    const char* methodName;
};

ScriptingClassPtr LookupModuleScriptingClass(const char* assembly, bool required, const char* nameSpace,
                                             const char* className);
ScriptingMethodPtr LookupModuleScriptingMethod(const char* assembly, bool required, const char* nameSpace,
                                               const char* className, const char* methodName);
// A zeroed record under "ScriptManager", allocated with the table's own source location.
void* AllocateModuleScriptingRecord(size_t size, const char* sourceFile);
void FreeModuleScriptingRecord(void* record);
// Enters a table's build and free functions with the scripting start and shutdown, once.
void RegisterModuleScriptingTable(void (*initialize)(), void (*cleanup)());

// Runs an invoker's prepared call. With a caller's slot a script exception lands there unlogged; without
// one the invocation logs it. A method missing from its table (null) is not called: the slot is cleared,
// a Boolean answer is false and an Int32 answer 0. A Boolean answer is true only when no exception was
// raised and the method returned true; an Int32 answer is 0 after an exception.
void RunManagedCallback(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception);
bool RunManagedCallbackBool(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception);
int32_t RunManagedCallbackInt(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception);

template <class Table> class ModuleScriptingClasses
{
public:
    // The table, built on first use (and its build and free functions entered for later scripting starts).
    static Table& Get()
    {
        if (s_Table == nullptr)
        {
            Initialize();
            RegisterModuleScriptingTable(&BuildUnlessBuilt, &Cleanup);
        }
        return *s_Table;
    }
    static bool IsBuilt() { return s_Table != nullptr; }
    static void Initialize()
    {
        // Published before any lookup, so a lookup that reads the table sees this build.
        Table* table = static_cast<Table*>(AllocateModuleScriptingRecord(sizeof(Table), Table::kSourceFile));
        FreeModuleScriptingRecord(s_Table);
        s_Table = table;
        table->LookUpEntries();
    }
    static void Cleanup()
    {
        FreeModuleScriptingRecord(s_Table);
        s_Table = nullptr;
    }

private:
    // The scripting start's build: a use earlier in the same start has built the table already, and it is not
    // built (nor its misses logged) a second time.
    static void BuildUnlessBuilt()
    {
        if (s_Table == nullptr)
            Initialize();
    }

    static inline Table* s_Table = nullptr;
};

#define ZORVA_MODULE_TABLE_CLASS_MEMBER(member, required, nameSpace, className) ScriptingClassPtr member;
#define ZORVA_MODULE_TABLE_METHOD_MEMBER(member, required, nameSpace, className, methodName) ScriptingMethodPtr member;
#define ZORVA_MODULE_TABLE_CLASS_PLACE(member, required, nameSpace, className) kPlace_##member,
#define ZORVA_MODULE_TABLE_METHOD_PLACE(member, required, nameSpace, className, methodName) kPlace_##member,
#define ZORVA_MODULE_TABLE_CLASS_ENTRY(member, required, nameSpace, className)                                         \
    {(required) ? kScriptingClassLookupRequired : kScriptingClassLookupNested, nameSpace, className, nullptr},
#define ZORVA_MODULE_TABLE_METHOD_ENTRY(member, required, nameSpace, className, methodName)                            \
    {(required) ? kScriptingMethodLookupRequired : kScriptingMethodLookup, nameSpace, className, methodName},
#define ZORVA_MODULE_TABLE_CLASS_LOOKUP(member, required, nameSpace, className)                                        \
    member = LookupModuleScriptingClass(kAssembly, required, nameSpace, className);
#define ZORVA_MODULE_TABLE_METHOD_LOOKUP(member, required, nameSpace, className, methodName)                           \
    member = LookupModuleScriptingMethod(kAssembly, required, nameSpace, className, methodName);
#define ZORVA_MODULE_TABLE_CLASS_CASE(member, required, nameSpace, className)                                          \
    case kPlace_##member:                                                                                              \
        return member;
#define ZORVA_MODULE_TABLE_METHOD_CASE(member, required, nameSpace, className, methodName)                             \
    case kPlace_##member:                                                                                              \
        return member;
#define ZORVA_MODULE_TABLE_SKIP_CLASS(member, required, nameSpace, className)
#define ZORVA_MODULE_TABLE_SKIP_METHOD(member, required, nameSpace, className, methodName)

// The record's members in entry order, each entry's place (kPlace_<member>) and lookup, and two readers by
// place: ClassAt answers null for a method's place, MethodAt for a class's.
#define ZORVA_MODULE_SCRIPTING_TABLE(ENTRIES, assembly, sourceFile)                                                   \
    ENTRIES(ZORVA_MODULE_TABLE_CLASS_MEMBER, ZORVA_MODULE_TABLE_METHOD_MEMBER)                                         \
                                                                                                                       \
    static constexpr const char* kAssembly = assembly;                                                                 \
    static constexpr const char* kSourceFile = sourceFile;                                                             \
    enum Place : int32_t                                                                                               \
    {                                                                                                                  \
        ENTRIES(ZORVA_MODULE_TABLE_CLASS_PLACE, ZORVA_MODULE_TABLE_METHOD_PLACE) kEntryCount                           \
    };                                                                                                                 \
    static constexpr ModuleScriptingEntry kEntries[kEntryCount] = {                                                    \
        ENTRIES(ZORVA_MODULE_TABLE_CLASS_ENTRY, ZORVA_MODULE_TABLE_METHOD_ENTRY)};                                     \
                                                                                                                       \
    void LookUpEntries() { ENTRIES(ZORVA_MODULE_TABLE_CLASS_LOOKUP, ZORVA_MODULE_TABLE_METHOD_LOOKUP) }               \
    ScriptingClassPtr ClassAt(int32_t place) const                                                                     \
    {                                                                                                                  \
        switch (place)                                                                                                 \
        {                                                                                                              \
            ENTRIES(ZORVA_MODULE_TABLE_CLASS_CASE, ZORVA_MODULE_TABLE_SKIP_METHOD)                                     \
            default:                                                                                                   \
                return nullptr;                                                                                        \
        }                                                                                                              \
    }                                                                                                                  \
    ScriptingMethodPtr MethodAt(int32_t place) const                                                                   \
    {                                                                                                                  \
        switch (place)                                                                                                 \
        {                                                                                                              \
            ENTRIES(ZORVA_MODULE_TABLE_SKIP_CLASS, ZORVA_MODULE_TABLE_METHOD_CASE)                                     \
            default:                                                                                                   \
                return nullptr;                                                                                        \
        }                                                                                                              \
    }
