/*
 * Carries out script calls on game objects: component search and addition, state access, messages,
 * creation and lookup. Calls on an existing object go through RunCheckedInternalCall, which raises
 * for a missing peer instead of running the body. Creation and Find stand apart, because the first
 * has no peer yet and the second has no self. The GetComponent variants differ only in the flags
 * they give SearchComponents, while the fast path writes straight into a cell owned by the caller.
 * Adding a component logs its refusals and returns null rather than raising.
 */
#include "Runtime/Export/Scripting/GameObjectBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Scripting/GetComponent.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

namespace
{
// The search every GetComponent variant hands to the bridge; the exception it stores waits in the slot.
ScriptingObjectPtr SearchComponents(GameObject& gameObject, ScriptingObjectPtr type, bool recursive, bool single,
                                    bool includeInactive, int32_t direction, bool typedArray,
                                    ScriptingObjectPtr resultList, ScriptingExceptionPtr& exception)
{
    ScriptingGetComponentsArgs query;
    query.gameObject = &gameObject;
    query.systemType = type;
    query.resultList = resultList;
    query.recursive = recursive;
    query.singleResult = single;
    query.includeInactive = includeInactive;
    query.direction = direction;
    query.typedResultArray = typedArray;
    // One return type serves both kinds of search: callers asking for a single result get the
    // object, and GetComponentsInternal passes the same pointer on as an array.
    return GetComponentsOfType(query, &exception);
}

} // namespace

// Works in three steps: resolve the script class, choose the native type to create, then add it
// and wrap the result. A class derived from MonoBehaviour is created as the native MonoBehaviour
// with the script class alongside; any other class has to match a native type by name.
ScriptingObjectPtr MonoAddComponentWithType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    const InstanceID instanceID = gameObject.GetInstanceID();
    // A null System.Type skips the lookup and ends in the same warning as a type without a class.
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        WarningStringObject("AddComponent asking for invalid type", instanceID);
        return nullptr;
    }
    ScriptingClassPtr monoBehaviour = CoreScriptingClasses::Get().monoBehaviour;
    // klass is not null at this point, so the comparison cannot match by accident when the
    // MonoBehaviour class itself is unavailable.
    if (klass == monoBehaviour)
    {
        ErrorStringObject("AddComponent with MonoBehaviour is not allowed. Create a class that derives from "
                          "MonoBehaviour and add it instead.",
                          instanceID);
        return nullptr;
    }
    const RuntimeType* type = nullptr;
    ScriptingClassPtr scriptClass = nullptr;
    // Without a known MonoBehaviour class the subclass test is skipped, and the class is treated
    // as an engine type looked up by name.
    if (monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour))
    {
        // All script behaviours share this one native type, so scriptClass is what tells
        // AddComponent which of them to create.
        type = TypeOf<MonoBehaviour>();
        scriptClass = klass;
    }
    else
    {
        // The class name alone decides the match. scriptClass stays null on this path, which marks
        // the component as a plain engine type.
        type = TypeManager::Get().FindTypeByName(ScriptingClassGetName(klass));
        if (type == nullptr)
        {
            core::string message = Format("AddComponent asking for \"%s\" which is not a Zorva engine type.",
                                          ScriptingClassGetName(klass));
            WarningStringObject(message.c_str(), instanceID);
            return nullptr;
        }
    }
    core::string error;
    Component* component = AddComponent(gameObject, type, scriptClass, &error);
    if (component == nullptr)
    {
        // The reason for a refusal is logged only when AddComponent gave one; with an empty text
        // the caller just gets null.
        if (!error.empty())
            DebugStringToFile(error.c_str(), __FILE__, __LINE__, kLogModeLog, instanceID);
        return nullptr;
    }
    return ScriptingWrapperFor(component);
}

void WriteComponentFastPathResult(GameObject& gameObject, ScriptingObjectPtr systemType, void* resultEnd)
{
    // `resultEnd` points one past the cell, so stepping back one pointer finds it: with 8-byte
    // pointers, an end of 0x1008 gives a cell at 0x1000.
    ScriptingObjectPtr* cell = static_cast<ScriptingObjectPtr*>(resultEnd) - 1;
    // The store happens even when nothing was found, so the cell is overwritten with null and
    // keeps no earlier value. It goes through the reference store because the cell holds a script
    // reference.
    ScriptingObjectRef::Store(cell, GetComponentFastPath(gameObject, systemType));
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return RunCheckedInternalCall<GameObject, ScriptingObjectPtr>(
        self,
        [&](GameObject& gameObject, ScriptingExceptionPtr& exception)
        {
            // Not recursive, single result, inactive included: only this object is searched, and
            // it answers even while inactive.
            return SearchComponents(gameObject, type, false, true, true, ScriptingGetComponentsArgs::kDown, true,
                                    nullptr, exception);
        });
}

// The result leaves through the cell alone. For a missing self the body never runs, so the cell
// keeps what the caller had in it.
void GameObject_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* resultEnd)
{
    RunCheckedInternalCall<GameObject>(self, [&](GameObject& gameObject, ScriptingExceptionPtr&)
                                       { WriteComponentFastPathResult(gameObject, type, resultEnd); });
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                            uint8_t includeInactive)
{
    return RunCheckedInternalCall<GameObject, ScriptingObjectPtr>(
        self,
        [&](GameObject& gameObject, ScriptingExceptionPtr& exception)
        {
            // Recursive, single result, downward. Whether inactive objects count is the script's
            // choice here, unlike in GetComponentInParent.
            return SearchComponents(gameObject, type, true, true, includeInactive != 0,
                                    ScriptingGetComponentsArgs::kDown, true, nullptr, exception);
        });
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return RunCheckedInternalCall<GameObject, ScriptingObjectPtr>(
        self,
        [&](GameObject& gameObject, ScriptingExceptionPtr& exception)
        {
            // The same single recursive search turned upward, with inactive objects fixed as
            // excluded since the call has no flag for them.
            return SearchComponents(gameObject, type, true, true, false, ScriptingGetComponentsArgs::kUp, true, nullptr,
                                    exception);
        });
}

ScriptingArrayPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                          uint8_t typedArray, uint8_t recursive,
                                                          uint8_t includeInactive, uint8_t upward,
                                                          ScriptingObjectPtr resultList_)
{
    return RunCheckedInternalCall<GameObject, ScriptingArrayPtr>(
        self,
        [&](GameObject& gameObject, ScriptingExceptionPtr& exception)
        {
            // Holds the caller's list in a slot for the length of the search.
            ScriptingReferenceSlot resultList(resultList_);
            // The fourth argument, single, is false, so every match is wanted. The byte flags
            // become booleans here; for example recursive = 1, upward = 1 searches upward through
            // kUp, and upward = 0 selects kDown.
            return SearchComponents(gameObject, type, recursive != 0, false, includeInactive != 0,
                                    upward != 0 ? ScriptingGetComponentsArgs::kUp : ScriptingGetComponentsArgs::kDown,
                                    typedArray != 0, resultList.Get(), exception);
        });
}

ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return RunCheckedInternalCall<GameObject, ScriptingObjectPtr>(
        self,
        [&](GameObject& gameObject, ScriptingExceptionPtr&) { return MonoAddComponentWithType(gameObject, type); });
}

ScriptingObjectPtr GameObject_CUSTOM_get_transform(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<GameObject, ScriptingObjectPtr>(
        self, [&](GameObject& gameObject, ScriptingExceptionPtr&)
        { return ScriptingWrapperFor(gameObject.GetTransformPtr()); });
}

int32_t GameObject_CUSTOM_get_layer(ScriptingObjectPtr self)
{
    // The engine's layer is cast to the signed type the script side expects, the reverse of the
    // cast in set_layer.
    return RunCheckedInternalCall<GameObject, int32_t>(self, [&](GameObject& gameObject, ScriptingExceptionPtr&)
                                                       { return static_cast<int32_t>(gameObject.GetLayer()); });
}

void GameObject_CUSTOM_set_layer(ScriptingObjectPtr self, int32_t value)
{
    // A negative layer is as far out of range as 32 is.
    RunCheckedInternalCall<GameObject>(self, [&](GameObject& gameObject, ScriptingExceptionPtr&)
                                       { gameObject.SetLayer(static_cast<uint32_t>(value)); });
}

// The byte is compared with zero rather than cast on, so any nonzero value activates the object.
void GameObject_CUSTOM_SetActive(ScriptingObjectPtr self, uint8_t value)
{
    RunCheckedInternalCall<GameObject>(self, [&](GameObject& gameObject, ScriptingExceptionPtr&)
                                       { gameObject.SetActive(value != 0); });
}

// Asks for the object's own state through IsSelfActive; get_activeInHierarchy below asks IsActive
// instead, so the two calls must not be merged.
uint8_t GameObject_CUSTOM_get_activeSelf(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<GameObject, uint8_t>(self,
                                                       [&](GameObject& gameObject, ScriptingExceptionPtr&) -> uint8_t
                                                       { return gameObject.IsSelfActive() ? 1 : 0; });
}

uint8_t GameObject_CUSTOM_get_activeInHierarchy(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<GameObject, uint8_t>(
        self, [&](GameObject& gameObject, ScriptingExceptionPtr&) -> uint8_t { return gameObject.IsActive() ? 1 : 0; });
}

void GameObject_CUSTOM_set_isStatic(ScriptingObjectPtr self, uint8_t)
{
    // Static batching flags mean nothing in the player: the call only checks its object.
    RunCheckedInternalCall<GameObject>(self, [](GameObject&, ScriptingExceptionPtr&) {});
}

void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName_, ScriptingObjectPtr value_,
                                   int32_t)
{
    RunCheckedInternalCall<GameObject>(self,
                                       [&](GameObject& gameObject, ScriptingExceptionPtr&)
                                       {
                                           // The name's UTF-8 text belongs to this holder and
                                           // lives until the body ends, which covers the whole
                                           // send. A null name is sent as empty text.
                                           ScriptingStringArgument methodName(methodName_);
                                           ScriptingReferenceSlot value(value_);
                                           SendScriptingMessage(gameObject, methodName.ToUtf8(), value.Get());
                                       });
}

// Runs when a script constructs a game object, so self is a script object still without a native
// peer. A checked call would raise for exactly that reason, hence the plain slots.
void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr self_, ScriptingStringPtr name_)
{
    ScriptingReferenceSlot self(self_);
    ScriptingStringArgument name(name_);
    // Only a null name gets the default; an empty string is kept as an empty name. The pointer
    // from c_str stays valid because the holder outlives the call.
    GameObject& gameObject =
        CreateGameObject(name.IsNull() ? "New Game Object" : name.ToUtf8().c_str(), "Transform", nullptr);
    // Links the script object to the new native one, after which checked calls on it find a peer.
    // It has to follow the creation, which supplies the object to link.
    AttachScriptingWrapper(self.Get(), &gameObject);
}

// A static call: there is no self to check and no exception slot, and a miss is reported as null.
ScriptingObjectPtr GameObject_CUSTOM_Find(ScriptingStringPtr name_)
{
    ScriptingStringArgument name(name_);
    // The search works on transforms, so the match is mapped back to its game object before
    // wrapping.
    Transform* found = Transform::FindActiveTransformWithPath(name.ToUtf8().c_str());
    return found != nullptr ? ScriptingWrapperFor(found->GetGameObjectPtr()) : nullptr;
}

// The scene travels by address as its integer handle. The handle is written only if self is alive;
// otherwise the exception is raised and the caller's value stays as it was.
void GameObject_CUSTOM_get_scene_Injected(ScriptingObjectPtr self, int32_t* sceneHandle)
{
    RunCheckedInternalCall<GameObject>(self,
                                       [&](GameObject& gameObject, ScriptingExceptionPtr&)
                                       {
                                           // Both steps may come up empty: no transform, or a
                                           // transform without a root scene, gives handle 0.
                                           Transform* transform = gameObject.GetTransformPtr();
                                           ZorvaScene* scene =
                                               transform != nullptr ? transform->GetRootScene() : nullptr;
                                           *sceneHandle = scene != nullptr ? scene->GetHandle() : 0;
                                       });
}

// Each line needs a matching function type and native end from the header: (GameObject, Find) uses
// GameObject_Find_Function and GameObject_CUSTOM_Find and enters "ZorvaEngine.GameObject::Find".
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, GetComponent)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, GetComponentFastPath)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, GetComponentInChildren)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, GetComponentInParent)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, GetComponentsInternal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, Internal_AddComponentWithType)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, get_transform)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, get_layer)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, set_layer)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, SetActive)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, get_activeSelf)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, get_activeInHierarchy)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, set_isStatic)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, SendMessage)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, Internal_CreateGameObject)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, Find)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, get_scene_Injected)
