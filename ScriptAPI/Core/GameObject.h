#pragma once
// ZorvaEngine.GameObject: a named entity in a scene holding an ordered list of components, the first of
// which is always its Transform. Its constructors create the native game object; component lookups come by
// System.Type, generic (through the fast path) and into a caller's list.

#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Scene.h"

#include "Tarvik/TypeOf.h"

#include <cstdint>

namespace Tarvik
{
class String;
template <class T> class List;
} // namespace Tarvik

namespace ZorvaEngine
{
class Component;
class Transform;

enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

class GameObject final : public Object
{
    TARVIK_CLASS(GameObject, Object)

public:
    // The engine names a game object made without a name "New Game Object".
    GameObject();
    explicit GameObject(Tarvik::String* name);
    // Adds the components in the order given; a null array throws System.NullReferenceException after the
    // game object exists.
    GameObject(Tarvik::String* name, Tarvik::Array<Tarvik::SystemType*>* components);

    Component* AddComponent(Tarvik::SystemType* componentType);
    template <class T> T* AddComponent() { return Tarvik::Cast<T>(AddComponent(Tarvik::TypeOf<T>())); }

    Component* GetComponent(Tarvik::SystemType* type);
    // A missing component is null, never an exception.
    template <class T> T* GetComponent() { return static_cast<T*>(GetComponentFastPath(Tarvik::TypeOf<T>())); }
    Component* GetComponentInChildren(Tarvik::SystemType* type) { return GetComponentInChildren(type, false); }
    Component* GetComponentInChildren(Tarvik::SystemType* type, bool includeInactive);
    template <class T> T* GetComponentInChildren(bool includeInactive = false)
    {
        return Tarvik::Cast<T>(GetComponentInChildren(Tarvik::TypeOf<T>(), includeInactive));
    }
    Component* GetComponentInParent(Tarvik::SystemType* type);
    template <class T> T* GetComponentInParent() { return Tarvik::Cast<T>(GetComponentInParent(Tarvik::TypeOf<T>())); }
    // Empty arrays, never null, when nothing matches.
    Tarvik::Array<Component*>* GetComponents(Tarvik::SystemType* type);
    Tarvik::Array<Component*>* GetComponentsInChildren(Tarvik::SystemType* type, bool includeInactive = false);
    Tarvik::Array<Component*>* GetComponentsInParent(Tarvik::SystemType* type, bool includeInactive = false);

    Transform* get_transform();
    GameObject* get_gameObject() { return this; }
    int32_t get_layer();
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    void set_isStatic(bool value);
    SceneManagement::Scene get_scene();

    void SendMessage(Tarvik::String* methodName, Tarvik::Object* value, SendMessageOptions options);
    void SendMessage(Tarvik::String* methodName, Tarvik::Object* value);
    void SendMessage(Tarvik::String* methodName);
    void SendMessage(Tarvik::String* methodName, SendMessageOptions options);

    // The active game object with that name or hierarchy path; null when none.
    static GameObject* Find(Tarvik::String* name);

private:
    Component* GetComponentFastPath(Tarvik::SystemType* type);
    Tarvik::Array<Component*>* GetComponentsInternal(Tarvik::SystemType* type, bool typedArray, bool recursive,
                                                     bool includeInactive, bool upward);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::SendMessageOptions)
