/*
 * Keeps an owner's child views in a dictionary by key: a miss makes the view, places it and stores
 * it, and a hit returns the stored one. Detach and ReleaseAll go the other way, taking views out
 * of the dictionary, unparenting them and registering them with the view registry again. Each
 * change to m_Views must be matched in m_Held, because ReleaseAll trusts that count alone.
 */
#include "game/util/views/ChildViewCache.h"

#include "game/boot/content/SmallHelpers.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

namespace Game
{
ChildViewCache::ChildViewCache(ZorvaEngine::Component* parent)
    : m_Views(Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>>()), m_Parent(parent)
{
}

// Views are stored under the key, but make receives the whole path. Two paths with the same key
// therefore share one view, the one made from the path asked for first.
Tarvik::Object* ChildViewCache::GetOrCreateObject(Tarvik::String* path, MakeView make)
{
    Tarvik::String* key = ViewRegistry::KeyOf(path);
    if (key == nullptr || key->Length() == 0)
        return nullptr;
    Tarvik::Object* view = nullptr;
    if (!m_Views->TryGetValue(key, view))
    {
        view = make(path);
        IPooledView* pooled = Tarvik::Ref<IPooledView>(ViewRegistry::AsPooled(view)).operator->();
        // m_Parent must be set by the time the first view is made. The position follows the parent
        // because it is relative to it.
        pooled->SetParent(Tarvik::Ref<ZorvaEngine::Component>(m_Parent)->get_transform());
        pooled->SetLocalPosition(ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        // Stored only once it is placed, so an exception in the steps above leaves the dictionary
        // and the count as they were.
        m_Views->Add(key, view);
        ++m_Held;
    }
    return view;
}

bool ChildViewCache::Detach(Tarvik::String* key)
{
    Tarvik::Object* view = nullptr;
    if (key == nullptr || !m_Views->TryGetValue(key, view))
        return false;
    // Taken out before it is registered, so code reached from the registry no longer finds the
    // view here.
    m_Views->Remove(key);
    --m_Held;
    IPooledView* pooled = Tarvik::Ref<IPooledView>(ViewRegistry::AsPooled(view)).operator->();
    pooled->SetParent(nullptr);
    ViewRegistry::Register(pooled);
    return true;
}

void ChildViewCache::ReleaseAll()
{
    // Asked of every unit view handed out again, whose cache is mostly empty.
    if (m_Held == 0)
        return;
    // Released from a copy: a view's hidden hook may reach the cache.
    auto* released = Tarvik::New<Tarvik::List<Tarvik::Object*>>(m_Views->Count());
    for (auto& entry : *m_Views)
        released->Add(entry.value);
    // Emptied before the first view is given back: a nested ReleaseAll then sees a count of 0 and
    // returns, and no view is registered twice.
    m_Views->Clear();
    m_Held = 0;
    for (Tarvik::Object* view : *released)
    {
        // Unparented, as Detach leaves it: a pooled view may next be used on its own.
        IPooledView* pooled = Tarvik::Ref<IPooledView>(ViewRegistry::AsPooled(view)).operator->();
        pooled->SetParent(nullptr);
        ViewRegistry::Register(pooled);
    }
}

// Each call makes a fresh copy that neither the cache nor the view registry records; the caller
// looks after it.
Tarvik::Object* ViewLoader::InstantiateComponent(Tarvik::String* path, ZorvaEngine::Transform* parent,
                                                 Tarvik::SystemType* type)
{
    ZorvaEngine::Object* copy = ZorvaEngine::Object::Instantiate(PrefabLoader::Load(path), parent, false);
    auto* gameObject = Tarvik::Cast<ZorvaEngine::GameObject>(copy);
    return gameObject->GetComponent(type);
}
} // namespace Game

TARVIK_REGISTER(Game::ChildViewCache, Game::kGameImage, "Game", "ChildViewCache")
{
    r.Field("m_Views", &Game::ChildViewCache::m_Views);
    r.Field("m_Parent", &Game::ChildViewCache::m_Parent);
    r.Method("Detach", &Game::ChildViewCache::Detach);
    r.Method("ReleaseAll", &Game::ChildViewCache::ReleaseAll);
}
TARVIK_REGISTER(Game::ViewLoader, Game::kGameImage, "Game", "ViewLoader")
{
    r.Method("InstantiateComponent", &Game::ViewLoader::InstantiateComponent);
}
