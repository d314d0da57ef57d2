/*
 * Resolves script classes and methods by name and fills the shared table of core-library entries.
 * The required lookups wrap the plain ones and add a log entry on a miss, but still return null,
 * so callers have to test the result. Modules register a build and a free function; Initialize
 * runs the build functions, fills the table and resolves the proxies, and Cleanup undoes this in
 * the opposite order. Registrations survive Cleanup, so a later Initialize runs the same build
 * functions again.
 */
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>

namespace
{
// The list is a function-local static, built on first use, so code that registers during static
// initialisation finds it constructed whatever the order of the translation units.
CallbackArray<>& ModuleInitializers()
{
    static CallbackArray<> callbacks;
    return callbacks;
}

CallbackArray<>& ModuleCleanups()
{
    static CallbackArray<> callbacks;
    return callbacks;
}
} // namespace

// ---- Lookups ----

ScriptingClassPtr ScriptingClassLookupNested(const char* assembly, const char* nameSpace, const char* name)
{
    if (std::strchr(name, '/') == nullptr)
        return ScriptingClassLookup(assembly, nameSpace, name);

    // The name is split in place, so it is copied first; the extra byte takes the terminator
    // along.
    size_t length = std::strlen(name);
    char* parts = static_cast<char*>(ZORVA_MALLOC(kMemTempAlloc, length + 1));
    std::memcpy(parts, name, length + 1);
    char* part = parts;
    char* slash = std::strchr(part, '/');
    *slash = '\0';
    ScriptingClassPtr current = ScriptingClassLookup(assembly, nameSpace, part);
    dynamic_array<ScriptingClassPtr> nested(kMemTempAlloc);
    // Each pass resolves one more nesting level. For "A/B/C", A is looked up above, the first pass
    // finds B among A's nested types, and the second finds C with slash now null, which ends the
    // loop. A level that is not found makes current null and ends it early, so the result is null
    // and never the outer class.
    while (current != nullptr && slash != nullptr)
    {
        // slash still points at the separator that was overwritten with a terminator, so the next
        // part begins one character later.
        part = slash + 1;
        slash = std::strchr(part, '/');
        if (slash != nullptr)
            *slash = '\0';
        nested.clear();
        ScriptingClassGetNestedTypes(current, nested);
        ScriptingClassPtr found = nullptr;
        for (ScriptingClassPtr candidate : nested)
        {
            if (std::strcmp(ScriptingClassGetName(candidate), part) == 0)
            {
                found = candidate;
                break;
            }
        }
        current = found;
    }
    // Both a hit and a miss leave the loop and come through here, so the copy is freed on either
    // path.
    ZORVA_FREE(kMemTempAlloc, parts);
    return current;
}

ScriptingClassPtr ScriptingClassLookupRequired(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = ScriptingClassLookupNested(assembly, nameSpace, name);
    if (klass == nullptr)
        ErrorStringMsg("Unable to find type [%s]%s.%s", assembly, nameSpace, name);
    return klass;
}

ScriptingMethodPtr ScriptingMethodLookup(const char* assembly, const char* nameSpace, const char* className,
                                         const char* methodName)
{
    return FindMethod(ScriptingClassLookupNested(assembly, nameSpace, className), methodName);
}

ScriptingMethodPtr ScriptingMethodLookupRequired(const char* assembly, const char* nameSpace, const char* className,
                                                 const char* methodName)
{
    // The class is resolved through the lookup that does not log, so a missing class gives one
    // entry here and not a second one for the type.
    ScriptingMethodPtr method = ScriptingMethodLookup(assembly, nameSpace, className, methodName);
    if (method == nullptr)
        ErrorStringMsg("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className);
    return method;
}

ScriptingClassPtr CorlibClassLookupRequired(const char* nameSpace, const char* name)
{
    // Searches the core-library image directly, so no assembly name is needed. Unlike
    // ScriptingClassLookupNested it does not split the name at '/'.
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingCorlibImage(), nameSpace, name);
    if (klass == nullptr)
        ErrorStringMsg("Unable to find corlib type %s.%s", nameSpace, name);
    return klass;
}

ScriptingMethodPtr CorlibMethodLookupRequired(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethodPtr method =
        FindMethod(ScriptingClassFromName(ScriptingCorlibImage(), nameSpace, className), methodName);
    if (method == nullptr)
        ErrorStringMsg("Unable to find method %s in corlib %s.%s", methodName, nameSpace, className);
    return method;
}

// ---- The common table ----

void CommonScriptingClasses::RegisterModuleCallbacks(void (*initialize)(), void (*cleanup)())
{
    // The two functions are checked separately, so repeating a pair, or sharing one clean-up
    // between two build functions, still enters each function once. A build function registered
    // after Initialize has run waits for the next Initialize.
    if (!ModuleInitializers().IsRegistered(initialize))
        ModuleInitializers().Register(initialize);
    if (!ModuleCleanups().IsRegistered(cleanup))
        ModuleCleanups().Register(cleanup);
}

void CommonScriptingClasses::Initialize(CommonScriptingClasses& table)
{
    // The module tables are built first because the next step reads the engine's object class from
    // one of them.
    ModuleInitializers().Invoke();

    ScriptingClassPtr engineObject = CoreScriptingClasses::Get().object;
    table.engineCoreImage = engineObject != nullptr ? ScriptingClassGetImage(engineObject) : nullptr;
    // A failed lookup leaves a null entry and does not stop the start; each miss is logged on its
    // own.
    table.enumClass = CorlibClassLookupRequired("System", "Enum");
    table.iEnumerator = CorlibClassLookupRequired("System.Collections", "IEnumerator");
    table.systemObject = CorlibClassLookupRequired("System", "Object");
    table.systemType = CorlibClassLookupRequired("System", "Type");
    table.valueType = CorlibClassLookupRequired("System", "ValueType");
    table.attribute = CorlibClassLookupRequired("System", "Attribute");
    table.fixedBufferAttribute = CorlibClassLookupRequired("System.Runtime.CompilerServices", "FixedBufferAttribute");
    table.intPtr = CorlibClassLookupRequired("System", "IntPtr");
    table.uInt16 = CorlibClassLookupRequired("System", "UInt16");
    table.uInt32 = CorlibClassLookupRequired("System", "UInt32");
    table.uInt64 = CorlibClassLookupRequired("System", "UInt64");
    table.int16 = CorlibClassLookupRequired("System", "Int16");
    table.int32 = CorlibClassLookupRequired("System", "Int32");
    table.int64 = CorlibClassLookupRequired("System", "Int64");
    table.boolean = CorlibClassLookupRequired("System", "Boolean");
    table.multicastDelegate = CorlibClassLookupRequired("System", "MulticastDelegate");
    table.attributeUsageAttribute = CorlibClassLookupRequired("System", "AttributeUsageAttribute");
    table.hashtable = CorlibClassLookupRequired("System.Collections", "Hashtable");
    table.arrayList = CorlibClassLookupRequired("System.Collections", "ArrayList");
    table.dateTime = CorlibClassLookupRequired("System", "DateTime");
    table.iDictionary = CorlibClassLookupRequired("System.Collections", "IDictionary");
    table.iList = CorlibClassLookupRequired("System.Collections", "IList");
    table.sByte = CorlibClassLookupRequired("System", "SByte");
    table.byte = CorlibClassLookupRequired("System", "Byte");
    table.charClass = CorlibClassLookupRequired("System", "Char");
    table.string = CorlibClassLookupRequired("System", "String");
    table.floatSingle = CorlibClassLookupRequired("System", "Single");
    // The array class is derived from the element class, so it is left null when Single was not
    // found. The 1 is the array rank, giving the class of float[].
    table.floatSingleArray = table.floatSingle != nullptr ? ScriptingClassGetArrayClass(table.floatSingle, 1) : nullptr;
    table.floatDouble = CorlibClassLookupRequired("System", "Double");
    table.iEnumerator_MoveNext = CorlibMethodLookupRequired("System.Collections", "IEnumerator", "MoveNext");
    table.iEnumerator_Current = CorlibMethodLookupRequired("System.Collections", "IEnumerator", "get_Current");
    table.iDisposable_Dispose = CorlibMethodLookupRequired("System", "IDisposable", "Dispose");

    ResolveAllManagedProxies(GetManagedProxyRegistry());
}

void CommonScriptingClasses::Cleanup(CommonScriptingClasses& table)
{
    // The proxies are released while the module tables still exist, the reverse of Initialize,
    // where they are resolved last.
    ReleaseAllManagedProxies(GetManagedProxyRegistry());
    ModuleCleanups().Invoke();
    // Value-initialising the struct sets every entry to null, so no class or method pointer
    // outlives the shutdown.
    table = CommonScriptingClasses{};
}
