#pragma once
// What a script host needs of the scripting bridge: script assets, per-class script caches and
// instance creation. The bridge installs these services when it starts; without them there are no
// script classes and hosts keep no script instance.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoScriptCache.h"

struct ScriptingClass;
typedef ScriptingClass* ScriptingClassPtr;

struct ManagedRefScriptingServices
{
    // The script asset published or being read under the ID, or null when it is not a script asset.
    Object* (*findScript)(InstanceID scriptID);
    ScriptingClassPtr (*getScriptClass)(Object& script);
    int32_t (*getScriptExecutionOrder)(Object& script);
    // Namespace, "." and class name of the script asset (the class name alone without a namespace).
    void (*getScriptFullName)(Object& script, char* buffer, size_t size);
    // The script asset of a class, null when none.
    Object* (*findScriptForClass)(ScriptingClassPtr klass);
    // The shared cache of a class (GetOrCreateScriptCache); the host takes its hold with Retain.
    MonoScriptCache* (*getOrCreateScriptCache)(ScriptingClassPtr klass, Object& host, int32_t executionOrder);
    const char* (*getClassName)(ScriptingClassPtr klass);
    const char* (*getClassNamespace)(ScriptingClassPtr klass);
    // The runtime's assembly-qualified type name of the class.
    const char* (*getAssemblyQualifiedName)(ScriptingClassPtr klass);
    // A new instance with its constructor run; a constructor exception is logged with the host's ID.
    ScriptingObjectPtr (*newAndConstruct)(ScriptingClassPtr klass, Object& host);
    // Links the instance to the host as its script wrapper.
    void (*attachWrapper)(ScriptingObjectPtr instance, Object& host);
    // The script-cache status of a class (see MonoScriptCache::scriptStatus).
    int32_t (*getClassStatus)(ScriptingClassPtr klass);
    // Describes, reads, writes or remaps the instance's fields through the given pass (ManagedRefPass).
    void (*transferScriptFields)(Object& host, ScriptingObjectPtr instance, MonoScriptCache* cache, int pass,
                                 void* transfer);
};

enum ManagedRefPass
{
    kManagedRefPassTypeTree = 0,
    kManagedRefPassSafeBinaryRead = 1,
    kManagedRefPassFastBinaryRead = 2,
    kManagedRefPassFastBinaryWrite = 3,
    kManagedRefPassRemap = 4,
};

void SetManagedRefScriptingServices(const ManagedRefScriptingServices* services);
const ManagedRefScriptingServices* GetManagedRefScriptingServices();
