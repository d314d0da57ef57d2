#include "ScriptAPI/Core/GameObject.h"

#include "Runtime/Export/Scripting/GameObjectBindings.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Array.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;

InternalCall<GameObject_Internal_CreateGameObject_Function>
    s_CreateGameObject("ZorvaEngine.GameObject::Internal_CreateGameObject(ZorvaEngine.GameObject,System.String)");
InternalCall<GameObject_Internal_AddComponentWithType_Function>
    s_AddComponentWithType("ZorvaEngine.GameObject::Internal_AddComponentWithType(System.Type)");
InternalCall<GameObject_GetComponent_Function> s_GetComponent("ZorvaEngine.GameObject::GetComponent(System.Type)");
InternalCall<GameObject_GetComponentFastPath_Function>
    s_GameObjectGetComponentFastPath("ZorvaEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
InternalCall<GameObject_GetComponentInChildren_Function>
    s_GetComponentInChildren("ZorvaEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)");
InternalCall<GameObject_GetComponentInParent_Function>
    s_GetComponentInParent("ZorvaEngine.GameObject::GetComponentInParent(System.Type)");
InternalCall<GameObject_GetComponentsInternal_Function> s_GetComponentsInternal(
    "ZorvaEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
    "System.Boolean,System.Object)");
InternalCall<GameObject_get_transform_Function> s_GameObjectGetTransform("ZorvaEngine.GameObject::get_transform()");
InternalCall<GameObject_get_layer_Function> s_GetLayer("ZorvaEngine.GameObject::get_layer()");
InternalCall<GameObject_set_layer_Function> s_SetLayer("ZorvaEngine.GameObject::set_layer(System.Int32)");
InternalCall<GameObject_SetActive_Function> s_SetActive("ZorvaEngine.GameObject::SetActive(System.Boolean)");
InternalCall<GameObject_get_activeSelf_Function> s_GetActiveSelf("ZorvaEngine.GameObject::get_activeSelf()");
InternalCall<GameObject_get_activeInHierarchy_Function>
    s_GetActiveInHierarchy("ZorvaEngine.GameObject::get_activeInHierarchy()");
InternalCall<GameObject_set_isStatic_Function> s_SetIsStatic("ZorvaEngine.GameObject::set_isStatic(System.Boolean)");
InternalCall<GameObject_SendMessage_Function>
    s_SendMessage("ZorvaEngine.GameObject::SendMessage(System.String,System.Object,ZorvaEngine.SendMessageOptions)");
InternalCall<GameObject_Find_Function> s_Find("ZorvaEngine.GameObject::Find(System.String)");
InternalCall<GameObject_get_scene_Injected_Function>
    s_GetScene("ZorvaEngine.GameObject::get_scene_Injected(ZorvaEngine.SceneManagement.Scene&)");

ScriptingObjectPtr Handle(Tarvik::Object* object)
{
    return ToScriptingObject(object);
}
} // namespace

GameObject::GameObject()
{
    s_CreateGameObject(Handle(this), nullptr);
}

GameObject::GameObject(Tarvik::String* name)
{
    s_CreateGameObject(Handle(this), Handle(name));
}

GameObject::GameObject(Tarvik::String* name, Tarvik::Array<Tarvik::SystemType*>* components)
{
    s_CreateGameObject(Handle(this), Handle(name));
    Tarvik::Ref<Tarvik::Array<Tarvik::SystemType*>> types = components;
    for (int32_t i = 0; i < types->Length(); ++i)
        AddComponent((*types)[i]);
}

Component* GameObject::AddComponent(Tarvik::SystemType* componentType)
{
    return FromScriptingObject<Component>(s_AddComponentWithType(Handle(this), Handle(componentType)));
}

Component* GameObject::GetComponent(Tarvik::SystemType* type)
{
    return FromScriptingObject<Component>(s_GetComponent(Handle(this), Handle(type)));
}

Component* GameObject::GetComponentFastPath(Tarvik::SystemType* type)
{
    // A result cell and one word after it: the engine writes into the cell before the address it is given.
    ScriptingObjectPtr cells[2] = {nullptr, nullptr};
    s_GameObjectGetComponentFastPath(Handle(this), Handle(type), &cells[1]);
    return FromScriptingObject<Component>(cells[0]);
}

Component* GameObject::GetComponentInChildren(Tarvik::SystemType* type, bool includeInactive)
{
    return FromScriptingObject<Component>(
        s_GetComponentInChildren(Handle(this), Handle(type), includeInactive ? 1 : 0));
}

Component* GameObject::GetComponentInParent(Tarvik::SystemType* type)
{
    return FromScriptingObject<Component>(s_GetComponentInParent(Handle(this), Handle(type)));
}

Tarvik::Array<Component*>* GameObject::GetComponentsInternal(Tarvik::SystemType* type, bool typedArray, bool recursive,
                                                             bool includeInactive, bool upward)
{
    ScriptingArrayPtr found = s_GetComponentsInternal(Handle(this), Handle(type), typedArray ? 1 : 0, recursive ? 1 : 0,
                                                      includeInactive ? 1 : 0, upward ? 1 : 0, nullptr);
    return Tarvik::Cast<Tarvik::Array<Component*>>(FromScriptingObject<Tarvik::Object>(found));
}

Tarvik::Array<Component*>* GameObject::GetComponents(Tarvik::SystemType* type)
{
    return GetComponentsInternal(type, false, false, true, false);
}

Tarvik::Array<Component*>* GameObject::GetComponentsInChildren(Tarvik::SystemType* type, bool includeInactive)
{
    return GetComponentsInternal(type, false, true, includeInactive, false);
}

Tarvik::Array<Component*>* GameObject::GetComponentsInParent(Tarvik::SystemType* type, bool includeInactive)
{
    return GetComponentsInternal(type, false, true, includeInactive, true);
}

Transform* GameObject::get_transform()
{
    return FromScriptingObject<Transform>(s_GameObjectGetTransform(Handle(this)));
}

int32_t GameObject::get_layer()
{
    return s_GetLayer(Handle(this));
}

void GameObject::set_layer(int32_t value)
{
    s_SetLayer(Handle(this), value);
}

void GameObject::SetActive(bool value)
{
    s_SetActive(Handle(this), value ? 1 : 0);
}

bool GameObject::get_activeSelf()
{
    return s_GetActiveSelf(Handle(this)) != 0;
}

bool GameObject::get_activeInHierarchy()
{
    return s_GetActiveInHierarchy(Handle(this)) != 0;
}

void GameObject::set_isStatic(bool value)
{
    s_SetIsStatic(Handle(this), value ? 1 : 0);
}

SceneManagement::Scene GameObject::get_scene()
{
    SceneManagement::Scene scene{0};
    s_GetScene(Handle(this), &scene.m_SceneHandle);
    return scene;
}

void GameObject::SendMessage(Tarvik::String* methodName, Tarvik::Object* value, SendMessageOptions options)
{
    s_SendMessage(Handle(this), Handle(methodName), Handle(value), static_cast<int32_t>(options));
}

void GameObject::SendMessage(Tarvik::String* methodName, Tarvik::Object* value)
{
    SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
}

void GameObject::SendMessage(Tarvik::String* methodName)
{
    SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
}

void GameObject::SendMessage(Tarvik::String* methodName, SendMessageOptions options)
{
    SendMessage(methodName, nullptr, options);
}

GameObject* GameObject::Find(Tarvik::String* name)
{
    return FromScriptingObject<GameObject>(s_Find(Handle(name)));
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::SendMessageOptions, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                     "SendMessageOptions");

TARVIK_REGISTER(ZorvaEngine::GameObject, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "GameObject")
{
    using Tarvik::String;
    using Tarvik::SystemType;
    using ZorvaEngine::Component;
    using ZorvaEngine::GameObject;
    using ZorvaEngine::SendMessageOptions;
    r.Constructor<String*>();
    r.Constructor<String*, Tarvik::Array<SystemType*>*>();
    r.Method("AddComponent", static_cast<Component* (GameObject::*)(SystemType*)>(&GameObject::AddComponent));
    r.Method("GetComponent", static_cast<Component* (GameObject::*)(SystemType*)>(&GameObject::GetComponent));
    r.GenericDefinition("GetComponent", 0);
    r.Method("GetComponentInChildren",
             static_cast<Component* (GameObject::*)(SystemType*)>(&GameObject::GetComponentInChildren));
    r.Method("GetComponentInChildren",
             static_cast<Component* (GameObject::*)(SystemType*, bool)>(&GameObject::GetComponentInChildren));
    r.Method("GetComponentInParent",
             static_cast<Component* (GameObject::*)(SystemType*)>(&GameObject::GetComponentInParent));
    r.Method("GetComponents", &GameObject::GetComponents);
    r.Method("GetComponentsInChildren", &GameObject::GetComponentsInChildren);
    r.Method("GetComponentsInParent", &GameObject::GetComponentsInParent);
    r.Method("get_transform", &GameObject::get_transform);
    r.Method("get_gameObject", &GameObject::get_gameObject);
    r.Method("get_layer", &GameObject::get_layer);
    r.Method("set_layer", &GameObject::set_layer);
    r.Method("SetActive", &GameObject::SetActive);
    r.Method("get_activeSelf", &GameObject::get_activeSelf);
    r.Method("get_activeInHierarchy", &GameObject::get_activeInHierarchy);
    r.Method("set_isStatic", &GameObject::set_isStatic);
    r.Method("get_scene", &GameObject::get_scene);
    r.Method("SendMessage",
             static_cast<void (GameObject::*)(String*, Tarvik::Object*, SendMessageOptions)>(&GameObject::SendMessage));
    r.Method("SendMessage", static_cast<void (GameObject::*)(String*, Tarvik::Object*)>(&GameObject::SendMessage));
    r.Method("SendMessage", static_cast<void (GameObject::*)(String*)>(&GameObject::SendMessage));
    r.Method("SendMessage", static_cast<void (GameObject::*)(String*, SendMessageOptions)>(&GameObject::SendMessage));
    r.Method("Find", &GameObject::Find);
}
