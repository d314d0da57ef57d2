#pragma once
// The script-side component classes: ZorvaEngine.Component, its switchable ZorvaEngine.Behaviour, and
// ZorvaEngine.MonoBehaviour, the base of every script component. Their native peers hold the state; the
// engine calls a script component's message methods (Awake, Update, ...) through its method cache.
// Constructing a component from script code creates no native object: such a component equals null.

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/TypeOf.h"

namespace ZorvaEngine
{
class Transform;

class Component : public Object
{
    TARVIK_CLASS(Component, Object)

public:
    Component() = default;

    // System.NullReferenceException for a destroyed component; ZorvaEngine.ZorvaException when detached.
    Transform* get_transform();
    // Null when the component is detached.
    GameObject* get_gameObject();

    // These go through the game object: a component without one throws System.NullReferenceException.
    Component* GetComponent(Tarvik::SystemType* type) { return GameObjectOrThrow()->GetComponent(type); }
    // A missing component is null, never an exception.
    template <class T> T* GetComponent() { return static_cast<T*>(GetComponentFastPath(Tarvik::TypeOf<T>())); }
    Component* GetComponentInChildren(Tarvik::SystemType* type, bool includeInactive = false)
    {
        return GameObjectOrThrow()->GetComponentInChildren(type, includeInactive);
    }
    template <class T> T* GetComponentInChildren()
    {
        return Tarvik::Cast<T>(GetComponentInChildren(Tarvik::TypeOf<T>(), false));
    }
    Component* GetComponentInParent(Tarvik::SystemType* type)
    {
        return GameObjectOrThrow()->GetComponentInParent(type);
    }
    template <class T> T* GetComponentInParent() { return Tarvik::Cast<T>(GetComponentInParent(Tarvik::TypeOf<T>())); }
    Tarvik::Array<Component*>* GetComponents(Tarvik::SystemType* type)
    {
        return GameObjectOrThrow()->GetComponents(type);
    }
    // Fills the list in place (its items array replaced only when too short).
    void GetComponents(Tarvik::SystemType* type, Tarvik::List<Component*>* results);
    Tarvik::Array<Component*>* GetComponentsInChildren(Tarvik::SystemType* type, bool includeInactive = false)
    {
        return GameObjectOrThrow()->GetComponentsInChildren(type, includeInactive);
    }
    Tarvik::Array<Component*>* GetComponentsInParent(Tarvik::SystemType* type, bool includeInactive = false)
    {
        return GameObjectOrThrow()->GetComponentsInParent(type, includeInactive);
    }

private:
    Component* GetComponentFastPath(Tarvik::SystemType* type);
    Tarvik::Ref<GameObject> GameObjectOrThrow() { return Tarvik::Ref<GameObject>(get_gameObject()); }
};

class Behaviour : public Component
{
    TARVIK_CLASS(Behaviour, Component)

public:
    Behaviour() = default;

    bool get_enabled();
    void set_enabled(bool value);
    // Enabled and on a game object active in the hierarchy: registered with its update manager.
    bool get_isActiveAndEnabled();
};

class MonoBehaviour : public Behaviour
{
    TARVIK_CLASS(MonoBehaviour, Behaviour)
};
} // namespace ZorvaEngine
