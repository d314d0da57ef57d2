#pragma once
// Reference fields read on a loading thread whose target is a script asset of the same load that has not been
// read yet: the target's script instance does not exist until its own read, so the field cannot be stored then.
// Each such field is remembered and stored when the load integrates its objects, after every read of the batch
// and before any object of it awakes. Entries never outlive their batch. A load that publishes its objects on
// its own (a scene) takes its batch's entries once its reads are done and stores them when it publishes: the
// next integration of other objects would find those targets unpublished and drop them.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

typedef int32_t InstanceID;

struct DeferredScriptReference
{
    void* slot;
    InstanceID instanceID;
    ScriptingClassPtr expectedClass;
};
typedef std::vector<DeferredScriptReference> DeferredScriptReferences;

// The slot lies in the script object being read; `expectedClass` is the field's class (null for any).
void DeferScriptReference(void* slot, InstanceID instanceID, ScriptingClassPtr expectedClass);
// Stores every remembered field whose target now has its script instance (of the expected class) and forgets
// all of them.
void ResolveDeferredScriptReferences();
// Every remembered field so far, forgotten here; stored later by StoreDeferredScriptReferences.
DeferredScriptReferences TakeDeferredScriptReferences();
// Stores each field whose target now has its script instance (of the expected class); the rest stay null.
void StoreDeferredScriptReferences(const DeferredScriptReferences& references);
size_t GetDeferredScriptReferenceCount();
