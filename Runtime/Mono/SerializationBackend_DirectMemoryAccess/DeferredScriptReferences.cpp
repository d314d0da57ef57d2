#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DeferredScriptReferences.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Threads/Mutex.h"

#include <vector>

namespace
{
struct DeferredReference
{
    void* slot;
    InstanceID instanceID;
    ScriptingClassPtr expectedClass;
};

Mutex& DeferredMutex()
{
    static Mutex mutex;
    return mutex;
}

std::vector<DeferredReference>& Deferred()
{
    static std::vector<DeferredReference> deferred;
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
    std::vector<DeferredReference> pending;
    {
        Mutex::AutoLock lock(DeferredMutex());
        pending.swap(Deferred());
    }
    for (const DeferredReference& entry : pending)
    {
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
