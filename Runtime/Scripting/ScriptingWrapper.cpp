/*
 * Links engine objects and script objects in both directions and maps their types onto one
 * another. A request for a wrapper goes from the check of the object's handle through the class
 * lookup to a new script object, which is then attached under the object registry's lock. The
 * class lookup reads the scripting manager's map, while the way back from a script class to a
 * native type goes by class name. Native records that are not engine objects take a path of their
 * own, with their own handle and without the lock.
 */
#include "Runtime/Scripting/ScriptingWrapper.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>

namespace
{
// A strong pinned handle answers from its cached pointer; any other handle that is not empty has
// to be resolved, which may give null.
ScriptingObjectPtr LiveWrapper(const Object& object)
{
    const ScriptingGCHandle& handle = object.GetScriptingHandle();
    if (handle.GetKind() == kGCHandleStrongPinned && handle.GetCachedObject() != nullptr)
        return handle.GetCachedObject();
    return handle.IsEmpty() ? nullptr : ScriptingGCHandle::ResolveTarget(handle.GetRawHandle());
}

struct ObjectRegistryLock
{
    ObjectRegistryLock() { LockObjectRegistry(); }
    ~ObjectRegistryLock() { UnlockObjectRegistry(); }
};
} // namespace

ScriptingClassPtr GetScriptingClassForNativeType(const RuntimeType* type)
{
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr || type == nullptr)
        return nullptr;
    // The root's class is never used: an object with no closer script class has no wrapper. The map gives
    // each type its nearest ancestor's class already, so the root's class shows through for such types.
    const RuntimeType* root = TypeOf<Object>();
    ScriptingClassPtr rootClass = manager->GetScriptClassOfEngineClass(root->runtimeTypeIndex);
    // A type without a map entry passes the question to its base. The first entry found decides,
    // even when it is the root's class and the answer is therefore null.
    for (; type != nullptr && type != root; type = type->base)
        if (ScriptingClassPtr klass = manager->GetScriptClassOfEngineClass(type->runtimeTypeIndex))
            return klass != rootClass ? klass : nullptr;
    return nullptr;
}

ScriptingObjectPtr AttachScriptingWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    ObjectRegistryLock lock;
    // Looked up again under the lock, because GetOrCreateScriptingWrapper looked without it and
    // another thread may have attached a wrapper since. The first one attached wins and the one
    // passed in stays unlinked.
    if (ScriptingObjectPtr existing = LiveWrapper(*object))
        return existing;
    ScriptingObjectSetCachedPtr(wrapper, object);
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingObjectPtr GetExistingScriptingWrapper(const Object* object)
{
    return object != nullptr ? LiveWrapper(*object) : nullptr;
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr existing = LiveWrapper(*object))
        return existing;
    if (object->HasOwnScriptInstance())
        return nullptr;
    ScriptingClassPtr klass = GetScriptingClassForNativeType(object->GetType());
    if (klass == nullptr)
        return nullptr;
    return AttachScriptingWrapper(ScriptingObjectNew(klass), object);
}

InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    const Object* native = static_cast<const Object*>(ScriptingObjectGetCachedPtr(wrapper));
    return native != nullptr ? native->GetInstanceID() : kInstanceIDNone;
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(InstanceID instanceID)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    return GetOrCreateScriptingWrapper(PPtr<Object>::FromInstanceID(instanceID).Dereference());
}

const RuntimeType* FindNativeTypeForScriptingClass(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
    if (core.object == nullptr)
        return nullptr;
    // Guards against equal names. A script component named "Transform" finds the native Transform,
    // which does not derive from MonoBehaviour; the two flags differ and the walk goes on to the
    // parent class.
    const bool scriptComponent =
        (core.monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, core.monoBehaviour)) ||
        (core.scriptableObject != nullptr && ScriptingClassIsSubclassOf(klass, core.scriptableObject));
    const RuntimeType* monoBehaviour = TypeManager::Get().FindTypeByName("MonoBehaviour");
    for (; klass != nullptr && ScriptingClassIsSubclassOf(klass, core.object); klass = ScriptingClassGetParent(klass))
    {
        const char* name = ScriptingClassGetName(klass);
        // The namespace counts too, so that a class of this name elsewhere is not redirected.
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(ScriptingClassGetNamespace(klass), "ZorvaEngine") == 0)
            name = "MonoBehaviour";
        const RuntimeType* type = TypeManager::Get().FindTypeByName(name);
        if (type == nullptr)
            continue;
        const bool nativeScriptComponent = monoBehaviour != nullptr && type->IsDerivedFrom(monoBehaviour);
        if (nativeScriptComponent == scriptComponent)
            return type;
    }
    return nullptr;
}

ScriptingObjectPtr GetOrCreateTrackedReferenceWrapper(ScriptingGCHandle* handleRecord, ScriptingClassPtr klass)
{
    if (handleRecord == nullptr)
        return nullptr;
    if (!handleRecord->IsEmpty())
    {
        if (ScriptingObjectPtr alive = handleRecord->Resolve())
            return alive;
        // The target is gone but its handle still occupies the record, so it is given back before
        // a new one is taken.
        handleRecord->Release();
    }
    ScriptingObjectPtr wrapper = ScriptingObjectNew(klass);
    handleRecord->AcquireStrong(wrapper);
    // The native address is the handle record here, not an Object, so such a wrapper must not go
    // to GetInstanceIDFromScriptingWrapper.
    ScriptingObjectSetCachedPtr(wrapper, handleRecord);
    return wrapper;
}
