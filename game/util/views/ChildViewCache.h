#pragma once
// Views owned by one object: each child view is made once through the view registry, placed under the
// owner's parent at its origin, and found again by its key. Also the one-off copy of a cached prefab under a
// parent. Main thread only.

#include "game/util/ViewRegistry.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/TypeOf.h"

#include <cstdint>

namespace ZorvaEngine
{
class Component;
}

namespace Game
{
class ChildViewCache final : public Tarvik::Object
{
    TARVIK_CLASS(ChildViewCache, Tarvik::Object)

public:
    ChildViewCache() : ChildViewCache(nullptr) {}
    // The views go under the parent component's transform.
    explicit ChildViewCache(ZorvaEngine::Component* parent);

    // The owner's view under the path's key, made (shown) on first use; null for a path without a key.
    // InvalidCastException when the view under the key is not a T.
    template <class T> static T* GetOrCreate(ChildViewCache* owner, Tarvik::String* path)
    {
        Tarvik::Object* view = Tarvik::Ref<ChildViewCache>(owner)->GetOrCreateObject(
            path, [](Tarvik::String* p) -> Tarvik::Object* { return Tarvik::AsObject(ViewRegistry::Create<T>(p, 1)); });
        return view == nullptr ? nullptr : Tarvik::Cast<T>(view);
    }
    // The owner's view under the key, or null. InvalidCastException when it is not a T.
    template <class T> static T* Find(ChildViewCache* owner, Tarvik::String* key)
    {
        Tarvik::Object* view = nullptr;
        if (key == nullptr || !Tarvik::Ref<ChildViewCache>(owner)->m_Views->TryGetValue(key, view))
            return nullptr;
        return Tarvik::Cast<T>(view);
    }

    // The view under the key, unparented and given back to the view registry; whether there was one.
    bool Detach(Tarvik::String* key);
    // Every view unparented and given back to the view registry; the cache is empty afterwards.
    void ReleaseAll();

    using MakeView = Tarvik::Object* (*)(Tarvik::String* path);
    Tarvik::Object* GetOrCreateObject(Tarvik::String* path, MakeView make);

    Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>* m_Views = nullptr;
    ZorvaEngine::Component* m_Parent = nullptr;
    // The number of views in m_Views, kept beside the owner: every view handed out again asks whether its
    // cache is empty, and reading it here spares a load of the dictionary, which is rarely in the cache.
    int32_t m_Held = 0;
};

class ViewLoader final : public Tarvik::Object
{
    TARVIK_CLASS(ViewLoader, Tarvik::Object)

public:
    // A copy of the path's cached prefab under the parent, as its T component (null when it has none);
    // InvalidCastException when the copy is not a game object.
    template <class T> static T* LoadAndInstantiate(Tarvik::String* path, ZorvaEngine::Transform* parent)
    {
        return Tarvik::As<T>(InstantiateComponent(path, parent, Tarvik::TypeOf<T>()));
    }
    static Tarvik::Object* InstantiateComponent(Tarvik::String* path, ZorvaEngine::Transform* parent,
                                                Tarvik::SystemType* type);
};
} // namespace Game
