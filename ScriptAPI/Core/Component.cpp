/*
 * Forwards the script-side component calls to the engine and registers the three component
 * classes. A call turns the script object and its arguments into scripting pointers, goes through
 * one of the static handles below, and converts the answer back to a script type. No state is kept
 * here, so a result reflects what the engine answers at that moment. The lookups that the header
 * sends through the game object depend on get_gameObject.
 */
#include "ScriptAPI/Core/Component.h"

#include "Runtime/Export/Scripting/ComponentBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;

// The text names the engine function by class, method and parameter types, and the template
// argument gives its native signature. The two must describe the same function, since the compiler
// cannot compare them.
InternalCall<Component_get_transform_Function> s_GetTransform("ZorvaEngine.Component::get_transform()");
InternalCall<Component_get_gameObject_Function> s_GetGameObject("ZorvaEngine.Component::get_gameObject()");
InternalCall<Component_GetComponentFastPath_Function>
    s_GetComponentFastPath("ZorvaEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
InternalCall<Component_GetComponentsForListInternal_Function>
    s_GetComponentsForList("ZorvaEngine.Component::GetComponentsForListInternal(System.Type,System.Object)");
InternalCall<Behaviour_get_enabled_Function> s_GetEnabled("ZorvaEngine.Behaviour::get_enabled()");
InternalCall<Behaviour_set_enabled_Function> s_SetEnabled("ZorvaEngine.Behaviour::set_enabled(System.Boolean)");
InternalCall<Behaviour_get_isActiveAndEnabled_Function>
    s_GetIsActiveAndEnabled("ZorvaEngine.Behaviour::get_isActiveAndEnabled()");
} // namespace

Transform* Component::get_transform()
{
    // The engine hands back an untyped scripting pointer; the template argument names the class it
    // is converted to.
    return FromScriptingObject<Transform>(s_GetTransform(ToScriptingObject(this)));
}

GameObject* Component::get_gameObject()
{
    return FromScriptingObject<GameObject>(s_GetGameObject(ToScriptingObject(this)));
}

Component* Component::GetComponentFastPath(Tarvik::SystemType* type)
{
    // A result cell and one word after it: the engine writes into the cell before the address it is given.
    ScriptingObjectPtr cells[2] = {nullptr, nullptr};
    // Passing the second cell makes the engine's write land in cells[0]. If nothing is written,
    // cells[0] is still null and the caller gets null, which is how the generic GetComponent
    // reports a missing component.
    s_GetComponentFastPath(ToScriptingObject(this), ToScriptingObject(type), &cells[1]);
    return FromScriptingObject<Component>(cells[0]);
}

void Component::GetComponents(Tarvik::SystemType* type, Tarvik::List<Component*>* results)
{
    // Nothing is returned; the results arrive in the caller's own list, so it can be reused from
    // call to call.
    s_GetComponentsForList(ToScriptingObject(this), ToScriptingObject(type), ToScriptingObject(results));
}

bool Behaviour::get_enabled()
{
    // The engine answers with an integer, and any value other than zero counts as true.
    return s_GetEnabled(ToScriptingObject(this)) != 0;
}

void Behaviour::set_enabled(bool value)
{
    // Converted explicitly so that the engine receives exactly 1 or 0.
    s_SetEnabled(ToScriptingObject(this), value ? 1 : 0);
}

bool Behaviour::get_isActiveAndEnabled()
{
    return s_GetIsActiveAndEnabled(ToScriptingObject(this)) != 0;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Component, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Component")
{
    using Tarvik::SystemType;
    using ZorvaEngine::Component;
    r.Method("get_transform", &Component::get_transform);
    r.Method("get_gameObject", &Component::get_gameObject);
    // GetComponent also exists as a template, so the cast singles out the overload that takes a
    // type.
    r.Method("GetComponent", static_cast<Component* (Component::*)(SystemType*)>(&Component::GetComponent));
    r.GenericDefinition("GetComponent", 0);
    r.Method("GetComponentInChildren",
             static_cast<Component* (Component::*)(SystemType*, bool)>(&Component::GetComponentInChildren));
    r.Method("GetComponentInParent",
             static_cast<Component* (Component::*)(SystemType*)>(&Component::GetComponentInParent));
    // Two overloads share this name: this one returns a new array through the game object, the
    // next fills a given list through the engine call.
    r.Method("GetComponents",
             static_cast<Tarvik::Array<Component*>* (Component::*)(SystemType*)>(&Component::GetComponents));
    r.Method("GetComponents",
             static_cast<void (Component::*)(SystemType*, Tarvik::List<Component*>*)>(&Component::GetComponents));
    // A member pointer carries no default arguments, so the registered method has both parameters
    // and includeInactive must be supplied.
    r.Method("GetComponentsInChildren", &Component::GetComponentsInChildren);
    r.Method("GetComponentsInParent", &Component::GetComponentsInParent);
}
TARVIK_REGISTER(ZorvaEngine::Behaviour, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Behaviour")
{
    using ZorvaEngine::Behaviour;
    r.Method("get_enabled", &Behaviour::get_enabled);
    r.Method("set_enabled", &Behaviour::set_enabled);
    r.Method("get_isActiveAndEnabled", &Behaviour::get_isActiveAndEnabled);
}
// Registers the class alone: it adds no members to Behaviour, and scripts derive from it.
TARVIK_REGISTER(ZorvaEngine::MonoBehaviour, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "MonoBehaviour") {}
