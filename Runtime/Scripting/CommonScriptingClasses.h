#pragma once
// Finding script classes and methods by assembly file name, namespace and name, with one log entry per
// miss for required lookups; and the table of core-library classes the bridge uses most, filled once at
// every scripting start (after every module class table initialiser has run) and cleared at shutdown.

#include "Runtime/Scripting/ScriptingTypes.h"

// Nested classes are named "Outer/Inner"; a name without '/' is a plain lookup.
ScriptingClassPtr ScriptingClassLookupNested(const char* assembly, const char* nameSpace, const char* name);
// Logs "Unable to find type [%s]%s.%s" when absent.
ScriptingClassPtr ScriptingClassLookupRequired(const char* assembly, const char* nameSpace, const char* name);
// The first method of that name, any parameter count, in the class or its bases.
ScriptingMethodPtr ScriptingMethodLookup(const char* assembly, const char* nameSpace, const char* className,
                                         const char* methodName);
// Logs "Unable to find method %s in [%s]%s.%s" when the class or the method is absent.
ScriptingMethodPtr ScriptingMethodLookupRequired(const char* assembly, const char* nameSpace, const char* className,
                                                 const char* methodName);
ScriptingClassPtr CorlibClassLookupRequired(const char* nameSpace, const char* name);
ScriptingMethodPtr CorlibMethodLookupRequired(const char* nameSpace, const char* className, const char* methodName);

struct CommonScriptingClasses
{
    ScriptingImagePtr engineCoreImage;
    ScriptingClassPtr enumClass;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr systemType;
    ScriptingClassPtr valueType;
    ScriptingClassPtr attribute;
    ScriptingClassPtr fixedBufferAttribute;
    ScriptingClassPtr intPtr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr uInt64;
    ScriptingClassPtr int16;
    ScriptingClassPtr int32;
    ScriptingClassPtr int64;
    ScriptingClassPtr boolean;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr attributeUsageAttribute;
    ScriptingClassPtr hashtable;
    ScriptingClassPtr arrayList;
    ScriptingClassPtr dateTime;
    ScriptingClassPtr iDictionary;
    ScriptingClassPtr iList;
    ScriptingClassPtr sByte;
    ScriptingClassPtr byte;
    ScriptingClassPtr charClass;
    ScriptingClassPtr string;
    ScriptingClassPtr floatSingle;
    ScriptingClassPtr floatSingleArray;
    ScriptingClassPtr floatDouble;
    ScriptingMethodPtr iEnumerator_MoveNext;
    ScriptingMethodPtr iEnumerator_Current;
    ScriptingMethodPtr iDisposable_Dispose;

    // Runs the module class-table initialisers, fills the entries, then resolves every class proxy.
    static void Initialize(CommonScriptingClasses& table);
    // Releases every class proxy, runs the module clean-ups, then clears the entries.
    static void Cleanup(CommonScriptingClasses& table);
    // Enters a module table's build and free functions, each once.
    static void RegisterModuleCallbacks(void (*initialize)(), void (*cleanup)());
};
