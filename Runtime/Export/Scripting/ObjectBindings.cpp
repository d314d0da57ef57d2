#include "Runtime/Export/Scripting/ObjectBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>

namespace
{
// "Namespace.Class" of a script component's class; null when the object is not one or has no class.
bool AppendScriptClassFullName(Object& object, core::string& out)
{
    MonoBehaviour* behaviour = object_cast<MonoBehaviour>(&object);
    const MonoScriptCache* cache = behaviour != nullptr ? behaviour->GetScriptCache() : nullptr;
    if (cache == nullptr || cache->klass == nullptr)
        return false;
    const char* nameSpace = ScriptingClassGetNamespace(cache->klass);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
    {
        out += nameSpace;
        out += ".";
    }
    out += ScriptingClassGetName(cache->klass);
    return true;
}

// The clone's wrapper, or null when the clone did not survive its creation.
ScriptingObjectPtr CloneResult(Object* clone)
{
    return ScriptingWrapperFor(clone);
}
} // namespace

void Object_CUSTOM_Destroy(ScriptingObjectPtr target, float delay)
{
    DestroyObjectFromScripting(GetInstanceIDFromScriptingWrapper(target), delay);
}

void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr target_, uint8_t allowAssets)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            ScriptingReferenceSlot target(target_);
            DestroyObjectFromScriptingImmediate(static_cast<Object*>(target.GetCachedPtr()), allowAssets != 0,
                                                &exception);
        });
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, 1);
}

void Object_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target_)
{
    ScriptingReferenceSlot target(target_);
    Object& object = PeerOrRaise(target);
    if (!object.Is<GameObject>() && !object.Is<Component>())
        return;
    if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
        scenes->DontDestroyOnLoad(object);
}

int32_t Object_CUSTOM_get_hideFlags(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Object, int32_t>(self, [](Object& object, ScriptingExceptionPtr&)
                                                   { return static_cast<int32_t>(object.GetHideFlags()); });
}

void Object_CUSTOM_set_hideFlags(ScriptingObjectPtr self, int32_t value)
{
    RunCheckedInternalCall<Object>(self, [&](Object& object, ScriptingExceptionPtr&)
                                   { object.SetHideFlags(static_cast<uint32_t>(value)); });
}

int32_t Object_CUSTOM_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    // The instance ID follows the vtable pointer and the object's GC handle record; the tests read it there.
    return static_cast<int32_t>(sizeof(void*) + sizeof(ScriptingGCHandle));
}

ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingle(ScriptingObjectPtr source_)
{
    ScriptingReferenceSlot source(source_);
    return CloneResult(CloneObject(PeerOrRaise(source)));
}

ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingleWithParent(ScriptingObjectPtr source_, ScriptingObjectPtr parent_,
                                                                uint8_t worldPositionStays)
{
    ScriptingReferenceSlot source(source_);
    ScriptingReferenceSlot parent(parent_);
    Object& sourceObject = PeerOrRaise(source);
    Transform& parentTransform = PeerOrRaise<Transform>(parent);
    return CloneResult(CloneObjectWithParent(sourceObject, parentTransform, worldPositionStays != 0));
}

ScriptingObjectPtr Object_CUSTOM_Internal_InstantiateSingle_Injected(ScriptingObjectPtr source_,
                                                                     const Vector3f* position,
                                                                     const Quaternionf* rotation)
{
    ScriptingReferenceSlot source(source_);
    return CloneResult(InstantiateObject(PeerOrRaise(source), *position, *rotation));
}

ScriptingObjectPtr Object_CUSTOM_Internal_InstantiateSingleWithParent_Injected(ScriptingObjectPtr source_,
                                                                               ScriptingObjectPtr parent_,
                                                                               const Vector3f* position,
                                                                               const Quaternionf* rotation)
{
    ScriptingReferenceSlot source(source_);
    ScriptingReferenceSlot parent(parent_);
    Object& sourceObject = PeerOrRaise(source);
    Transform& parentTransform = PeerOrRaise<Transform>(parent);
    return CloneResult(InstantiateObjectWithParent(sourceObject, parentTransform, *position, *rotation));
}

ScriptingStringPtr Object_CUSTOM_ToString(ScriptingObjectPtr target_)
{
    ScriptingReferenceSlot target(target_);
    Object* object = static_cast<Object*>(target.GetCachedPtr());
    if (object == nullptr)
        return ScriptingStringNew("null");
    core::string text(kMemTempAlloc);
    text += object->GetName();
    text += " (";
    if (!AppendScriptClassFullName(*object, text))
    {
        text += "ZorvaEngine.";
        text += object->GetClassName();
    }
    text += ")";
    return ScriptingStringResult(text);
}

ScriptingStringPtr Object_CUSTOM_GetName(ScriptingObjectPtr target_)
{
    ScriptingReferenceSlot target(target_);
    return ScriptingStringNew(PeerOrRaise(target).GetName());
}

void Object_CUSTOM_SetName(ScriptingObjectPtr target_, ScriptingStringPtr name_)
{
    ScriptingReferenceSlot target(target_);
    Object& object = PeerOrRaise(target);
    ScriptingStringArgument name(name_);
    object.SetName(name.ToUtf8().c_str());
}

ScriptingObjectPtr Object_CUSTOM_FindObjectFromInstanceID(int32_t instanceID)
{
    return ScriptingWrapperFor(Object::IDToPointer(instanceID));
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, Destroy)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, DestroyImmediate)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, FindObjectsOfType)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, DontDestroyOnLoad)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, get_hideFlags)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, set_hideFlags)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, GetOffsetOfInstanceIDInCPlusPlusObject)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, Internal_CloneSingle)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, Internal_CloneSingleWithParent)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, Internal_InstantiateSingle_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, Internal_InstantiateSingleWithParent_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, ToString)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, GetName)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, SetName)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Object, FindObjectFromInstanceID)
