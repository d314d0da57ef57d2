#pragma once
// The registry through which views are made from prefabs of the resources and recycled: a released view waits
// in the pool under its key (the last component of its prefab's path) until it is handed out again. Prefabs
// are loaded once per key and stay cached for the whole run, a failed load included. It also makes the
// board's typed models. Main thread only.

#include "game/util/KeyedListMap.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Object;
class Transform;
} // namespace ZorvaEngine

namespace Game
{
class IPooledView
{
    TARVIK_INTERFACE(IPooledView)

public:
    virtual Tarvik::String* get_Key() = 0;
    virtual void set_Key(Tarvik::String* key) = 0;
    // The creation argument when the view is handed out (1 shows it, 0 keeps it hidden); 0 when it is
    // released.
    virtual void OnSpawn(int32_t argument) = 0;
    // True when the view is taken back out of the pool as it is.
    virtual void OnActivate(bool active) = 0;
    virtual void SetParent(ZorvaEngine::Transform* parent) = 0;
    virtual void SetLocalPosition(ZorvaEngine::Vector3 position) = 0;
    // The view leaves the pool for a new use, before it is keyed and spawned: what an earlier use left on it
    // goes, so that it serves as a new one would. Nothing in the base.
    virtual void OnReuse() {}

    // Kept by the view registry alone: the view waits in the pool (so it is filed once, however often it is
    // released), the pool generation that handed it out last (0: never handed out by the registry), and the
    // queue it last left or joined: released again under the same key, it joins that queue without the
    // pool's lookup of the key.
    bool m_InPool = false;
    uint32_t m_Generation = 0;
    KeyedQueue* m_Queue = nullptr;

protected:
    ~IPooledView() = default;
};

// Models that name their own view prefab.
class IViewInfo
{
    TARVIK_INTERFACE(IViewInfo)

public:
    virtual Tarvik::String* get_Folder() = 0;
    virtual Tarvik::String* get_Name() = 0;

protected:
    ~IViewInfo() = default;
};

class ViewRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(ViewRegistry, Tarvik::Object)

public:
    // The text after the last directory separator; the whole path when it has none.
    static Tarvik::String* KeyOf(Tarvik::String* path);

    // A pooled view under the path's key, or else a new copy of the path's prefab named by the key; either
    // way told it is spawned with the argument. A copy that is not a T raises InvalidCastException; a path
    // without a prefab logs "<key> has no view prefab in the resources" and fails as instantiating nothing
    // does.
    template <class T> static T* Create(Tarvik::String* path, int32_t argument)
    {
        return static_cast<T*>(
            CreateObject(path, argument, [](Tarvik::Object* view) -> void* { return Tarvik::As<T>(view); }));
    }
    // Create with the path "<Folder>/<Name>" of the model.
    template <class T> static T* CreateFromInfo(IViewInfo* model, int32_t argument)
    {
        return Create<T>(InfoPath(model), argument);
    }
    // Releases the view: queued in the pool under its key, then told it is spawned with 0. A view already
    // waiting in the pool is left as it is.
    template <class T> static void Register(T* view) { Register(static_cast<IPooledView*>(view)); }
    static void Register(IPooledView* view);
    // Releases a view that a holder of the generation keeps (a level's registries), unless it is not a pooled
    // view, is destroyed, waits in the pool already, or was handed out since by another generation (a later
    // level uses it now). Whether it went to the pool.
    static bool ReleaseHeld(Tarvik::Object* view, uint32_t generation);
    // The oldest view queued under the key, made ready for its new use, or null; one that is not a T raises
    // InvalidCastException after it has left the queue.
    template <class T> static T* Take(KeyedListMap* pool, Tarvik::String* key)
    {
        Tarvik::Object* view = TakeFrom(pool, key);
        return view == nullptr ? nullptr : Tarvik::Cast<T>(view);
    }
    // The oldest pooled view under the key, told it is active again; null when none is pooled.
    template <class T> static T* Activate(Tarvik::String* key)
    {
        T* view = Take<T>(get_Pool(), key);
        if (view != nullptr)
            AsPooled(Tarvik::AsObject(view))->OnActivate(true);
        return view;
    }

    // A new model whose first int field holds the value, initialised.
    template <class T> static T* CreateModel(int32_t value)
    {
        T* model = Tarvik::New<T>();
        model->ColorId = value;
        model->InitializeOverlays();
        return model;
    }
    // The model of an element kind that the registry makes (1: coloured pieces, 9: kind-9 elements), as T
    // (null when of another class); NotSupportedException for any other kind.
    template <class T> static T* CreateByKind(int32_t kind, int32_t value)
    {
        return Tarvik::As<T>(CreateOfKind(kind, value));
    }
    static Tarvik::Object* CreateOfKind(int32_t kind, int32_t value);

    using ViewFactory = Tarvik::Object* (*)(Tarvik::String* key);
    // A released view filed under the key, or else a new one from the factory; its key is set and it is told
    // it is spawned with 1. For views that are not made from prefabs.
    static Tarvik::Object* Spawn(Tarvik::String* key, ViewFactory make);
    // The same for a caller that spawns many views under one key: it keeps the key's queue in the pool, found
    // again only when it has none or the pool was replaced, so the pool looks the key up once.
    static Tarvik::Object* Spawn(Tarvik::String* key, ViewFactory make, KeyedQueue*& queue);
    // The object's pooled side, null when it has none: Tarvik::As, with the place of that side in each class
    // remembered (every object of a class has it at the same offset), as the C++ cast searches the whole
    // hierarchy of the object's class every time.
    static IPooledView* AsPooled(Tarvik::Object* view);
    // A level's start: a new pool generation. The pooled views stay for the new level, but for those whose
    // game object was destroyed (a scene change takes the drawn views with it).
    static void NewPool();
    // The generation of the level being set up or played; views handed out are stamped with it.
    static uint32_t get_Generation() { return s_Generation; }

    static KeyedListMap* get_Pool();
    // Replaces the pool (null: a new one on first use); the views of the old one are no longer pooled.
    static void SetPool(KeyedListMap* pool);
    // The cached prefab view under the key; true when a load was tried (the prefab may be null).
    static bool TryGetPrefab(Tarvik::String* key, ZorvaEngine::Object*& prefab);
    // Forgets the cached prefabs: for tests, whose resources change between cases.
    static void ClearPrefabs() { s_Prefabs = nullptr; }

    // Public for the class's registration (roots of the collector); use the accessors.
    static KeyedListMap* s_Pool;
    static Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* s_Prefabs;
    static uint32_t s_Generation;

private:
    static Tarvik::Object* TakeFrom(KeyedListMap* pool, Tarvik::String* key);
    // The same, giving the view's pooled side (null when it has none).
    static Tarvik::Object* TakeFrom(KeyedListMap* pool, Tarvik::String* key, IPooledView*& pooled);
    // The oldest view of the queue (null: none), made ready, with its pooled side.
    static Tarvik::Object* TakeFrom(KeyedQueue* queue, IPooledView*& pooled);
    static Tarvik::Object* SpawnFrom(Tarvik::String* key, ViewFactory make, KeyedQueue* queue);
    // Stamps a view being handed out; one from the pool is unmarked and made ready for its new use.
    static void HandOut(IPooledView* view, bool pooled);
    // The view as the caller's class, null when it is not one.
    using ViewCast = void* (*)(Tarvik::Object* view);
    static void* CreateObject(Tarvik::String* path, int32_t argument, ViewCast cast);
    static Tarvik::String* InfoPath(IViewInfo* model);
};
} // namespace Game
