#pragma once
// The registry through which board views are recycled: a released view waits in the pool under its key
// (the last component of its prefab's path) until it is handed out again. Main thread only.

#include "game/util/KeyedListMap.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class IPooledView
{
    TARVIK_INTERFACE(IPooledView)

public:
    virtual Tarvik::String* get_Key() = 0;
    virtual void set_Key(Tarvik::String* key) = 0;
    // The creation argument when the view is handed out; 0 when it is released.
    virtual void OnSpawn(int32_t argument) = 0;

protected:
    ~IPooledView() = default;
};

class ViewRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(ViewRegistry, Tarvik::Object)

public:
    // Releases the view: queued in the pool under its key, then told it is spawned with 0.
    static void Register(IPooledView* view);

    using ViewFactory = Tarvik::Object* (*)(Tarvik::String* key);
    // A released view filed under the key, or else a new one from the factory; its key is set and it is told
    // it is spawned with 1.
    static Tarvik::Object* Spawn(Tarvik::String* key, ViewFactory make);
    // The object's pooled side, null when it has none: Tarvik::As, with the place of that side in each class
    // remembered (every object of a class has it at the same offset), as the C++ cast searches the whole
    // hierarchy of the object's class every time.
    static IPooledView* AsPooled(Tarvik::Object* view);
    // A fresh, empty pool.
    static void NewPool() { s_Pool = Tarvik::New<KeyedListMap>(); }

    static KeyedListMap* get_Pool();
    // A level's set-up installs a new pool, so that views of an earlier level are not handed out.
    static void SetPool(KeyedListMap* pool) { s_Pool = pool; }

    // Public for the class's registration (a root of the collector); use the accessors.
    static KeyedListMap* s_Pool;
};
} // namespace Game
