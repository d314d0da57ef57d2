#pragma once
// Script wrappers of native objects: at most one per engine object, made on first demand as an instance of
// the script class that stands for the object's native class, linked both ways (the wrapper's first field
// holds the native address, the object's GC handle keeps the wrapper) and kept until the object goes.
// Script components are their own instance and never get a wrapper from here.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class Object;
class ScriptingGCHandle;
struct RuntimeType;

// The object's wrapper, made when it has none; null for a null object, a script component without live
// instance and a native type with no script class up to the root.
ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object);
// The object's live wrapper, or null when scripts have none: never makes one.
ScriptingObjectPtr GetExistingScriptingWrapper(const Object* object);
// Links a given script object as the object's wrapper unless it has a live one; returns the one in force.
ScriptingObjectPtr AttachScriptingWrapper(ScriptingObjectPtr wrapper, Object* object);
// 0 for a null wrapper or one whose native object is gone.
InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);
// The wrapper of the object with that instance ID, loaded when needed; null for 0.
ScriptingObjectPtr GetScriptingWrapperForInstanceID(InstanceID instanceID);
// The script class of a native type (its nearest ancestor's when it has none of its own).
ScriptingClassPtr GetScriptingClassForNativeType(const RuntimeType* type);
// The native type a script class of an engine class stands for; script components and scriptable objects
// map to "MonoBehaviour". Null when none.
const RuntimeType* FindNativeTypeForScriptingClass(ScriptingClassPtr klass);
// The wrapper of a native record that is not an engine object, kept by the record's own handle.
ScriptingObjectPtr GetOrCreateTrackedReferenceWrapper(ScriptingGCHandle* handleRecord, ScriptingClassPtr klass);
