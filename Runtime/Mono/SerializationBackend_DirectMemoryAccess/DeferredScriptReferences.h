#pragma once
// Reference fields read on a loading thread whose target is a script asset of the same load that has not been
// read yet: the target's script instance does not exist until its own read, so the field cannot be stored then.
// Each such field is remembered and stored when the load integrates its objects, after every read of the batch
// and before any object of it awakes. Entries never outlive their batch.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

typedef int32_t InstanceID;

// The slot lies in the script object being read; `expectedClass` is the field's class (null for any).
void DeferScriptReference(void* slot, InstanceID instanceID, ScriptingClassPtr expectedClass);
// Stores every remembered field whose target now has its script instance (of the expected class) and forgets
// all of them.
void ResolveDeferredScriptReferences();
size_t GetDeferredScriptReferenceCount();
