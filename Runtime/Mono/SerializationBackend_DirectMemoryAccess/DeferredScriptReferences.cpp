/*
 * Keeps one process-wide list of reference fields whose targets had no script instance yet, and
 * fills them in later. Additions take a mutex; taking the list empties it under the same mutex,
 * and the storing step then works on the taken entries without the lock.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DeferredScriptReferences.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
Mutex& DeferredMutex()
{
    static Mutex mutex;
    return mutex;
}

DeferredScriptReferences& Deferred()
{
    static DeferredScriptReferences deferred;
    return deferred;
}
} // namespace

void DeferScriptReference(void* slot, InstanceID instanceID, ScriptingClassPtr expectedClass)
{
    Mutex::AutoLock lock(DeferredMutex());
    Deferred().push_back({slot, instanceID, expectedClass});
}

void ResolveDeferredScriptReferences()
{
    StoreDeferredScriptReferences(TakeDeferredScriptReferences());
}

DeferredScriptReferences TakeDeferredScriptReferences()
{
    DeferredScriptReferences taken;
    Mutex::AutoLock lock(DeferredMutex());
    taken.swap(Deferred());
    return taken;
}

void StoreDeferredScriptReferences(const DeferredScriptReferences& references)
{
    for (const DeferredScriptReference& entry : references)
    {
        // The target is looked up by ID only now, as its wrapper may not have existed when the
        // entry was made; a missing wrapper or one of another class leaves the slot untouched.
        ScriptingObjectPtr target = GetOrCreateScriptingWrapper(Object::IDToPointer(entry.instanceID));
        if (target == nullptr || (entry.expectedClass != nullptr &&
                                  !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(target), entry.expectedClass)))
            continue;
        ScriptingObjectRef::Store(static_cast<ScriptingObjectPtr*>(entry.slot), target);
    }
}

size_t GetDeferredScriptReferenceCount()
{
    Mutex::AutoLock lock(DeferredMutex());
    return Deferred().size();
}
