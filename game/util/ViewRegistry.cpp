/*
 * Hands out board views, recycled from a keyed pool where possible and otherwise made by a factory
 * or copied from a cached prefab, and takes them back on release. A view's pool mark, generation
 * stamp and remembered queue change together as it moves: Enqueue files and marks it, HandOut
 * stamps it and takes the mark off. The mark must agree with the queues, since it alone keeps a
 * view from being filed twice. Static state is shared by all callers and lasts across levels.
 */
#include "game/util/ViewRegistry.h"

#include "game/board/model/UnitElement.h"
#include "game/util/GameImage.h"
#include "game/views/pieces/PooledView.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Metadata.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace Game
{
KeyedListMap* ViewRegistry::s_Pool = nullptr;
Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* ViewRegistry::s_Prefabs = nullptr;
// Starts at 1 because a stamp of 0 means the registry never handed the view out.
uint32_t ViewRegistry::s_Generation = 1;

KeyedListMap* ViewRegistry::get_Pool()
{
    if (s_Pool == nullptr)
        s_Pool = Tarvik::New<KeyedListMap>();
    return s_Pool;
}

// The path "Pieces/Red" gives "Red". Paths with the same last component share one key, and so one
// queue and one cached prefab.
Tarvik::String* ViewRegistry::KeyOf(Tarvik::String* path)
{
    return Tarvik::Path::GetFileName(path);
}

namespace
{
// Of a view taken next from the pool: at most this many bytes are fetched ahead.
constexpr int32_t kMostPrefetched = 1024;

// Returning true takes the view out of its queue, so its mark must go too; a mark left on would
// make every later release of it do nothing.
bool DropFromPool(Tarvik::Object* view)
{
    if (!Tarvik::IsNullOrDestroyed(view))
        return false;
    if (IPooledView* pooled = ViewRegistry::AsPooled(view))
        pooled->m_InPool = false;
    return true;
}

// Picks every view, which empties the pool being replaced.
bool UnmarkPooled(Tarvik::Object* view)
{
    if (IPooledView* pooled = ViewRegistry::AsPooled(view))
        pooled->m_InPool = false;
    return true;
}
} // namespace

void ViewRegistry::NewPool()
{
    // Views handed out earlier keep the older number, which is how ReleaseHeld tells them from
    // those the new level uses.
    ++s_Generation;
    // The pool and its queues stay the same objects, so queues kept by views and by callers of
    // Spawn remain usable.
    if (s_Pool != nullptr)
        s_Pool->RemoveWhere(&DropFromPool);
}

void ViewRegistry::SetPool(KeyedListMap* pool)
{
    // Setting the current pool again must not empty it, hence the second test.
    if (s_Pool != nullptr && s_Pool != pool)
        s_Pool->RemoveWhere(&UnmarkPooled);
    s_Pool = pool;
}

namespace
{
// Files a view that is not in the pool under its key and tells it it is released: the queue it last left or
// joined serves while it is the pool's queue of the same key.
inline void Enqueue(IPooledView* view)
{
    KeyedListMap* pool = ViewRegistry::get_Pool();
    Tarvik::String* key = view->get_Key();
    KeyedQueue* queue = view->m_Queue;
    // The key is compared by address. An equal string made anew fails the test and goes through
    // QueueOf, which finds the same queue more slowly.
    if (queue == nullptr || queue->get_Owner() != pool || queue->get_Key() != key)
        queue = pool->QueueOf(key);
    queue->Push(Tarvik::AsObject(view));
    view->m_Queue = queue;
    // Marked before OnSpawn, so a view that releases itself again in that call is not queued a
    // second time.
    view->m_InPool = true;
    view->OnSpawn(0);
}
} // namespace

// A second entry in the queue would hand one view to two users, so a view already marked is passed
// over.
void ViewRegistry::Register(IPooledView* view)
{
    if (view == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    if (!view->m_InPool)
        Enqueue(view);
}

bool ViewRegistry::ReleaseHeld(Tarvik::Object* view, uint32_t generation)
{
    // The pooled side's own fields first: a level's tables hold many views that went back within the level
    // or serve a later one, and those need no destroyed test.
    IPooledView* pooled = AsPooled(view);
    // A view stamped 3 is released for a holder of generation 3, but not once it has been handed
    // out again and stamped 4. A stamp of 0 matches any generation.
    if (pooled == nullptr || pooled->m_InPool || (pooled->m_Generation != 0 && pooled->m_Generation != generation) ||
        Tarvik::IsNullOrDestroyed(view))
        return false;
    Enqueue(pooled);
    return true;
}

// Both new and pooled views need the stamp; only a pooled one has a mark to clear and an earlier
// use to shed.
void ViewRegistry::HandOut(IPooledView* view, bool pooled)
{
    view->m_Generation = s_Generation;
    if (!pooled)
        return;
    view->m_InPool = false;
    view->OnReuse();
}

Tarvik::Object* ViewRegistry::TakeFrom(KeyedListMap* pool, Tarvik::String* key)
{
    IPooledView* pooled = nullptr;
    return TakeFrom(pool, key, pooled);
}

Tarvik::Object* ViewRegistry::TakeFrom(KeyedListMap* pool, Tarvik::String* key, IPooledView*& pooled)
{
    return TakeFrom(pool == nullptr ? nullptr : pool->FindQueue(key), pooled);
}

// An object without a pooled side is still removed and returned, but neither stamped nor made
// ready; the callers decide whether that is an error.
Tarvik::Object* ViewRegistry::TakeFrom(KeyedQueue* queue, IPooledView*& pooled)
{
    Tarvik::Object* view = queue == nullptr ? nullptr : queue->Pop();
    pooled = view != nullptr ? AsPooled(view) : nullptr;
    if (pooled != nullptr)
    {
        pooled->m_Queue = queue;
        // Pooled views come back cold (a level's board is taken out in one go, long after it went in), and
        // making one ready touches most of it: the next under the key, mostly of the same class, is fetched
        // while this one is set up.
        if (Tarvik::Object* next = queue->Peek())
        {
            const char* lines = reinterpret_cast<const char*>(next);
            // The size comes from the view just taken, as reading the next one's class would touch
            // the cold memory this is meant to fetch.
            const int32_t size = std::min(view->GetClass()->InstanceSize(), kMostPrefetched);
            for (int32_t at = 0; at < size; at += 64)
                __builtin_prefetch(lines + at);
            // An object need not start on a cache line, so its last byte may lie on one more line
            // than the loop reached: a size of 200 fetches offsets 0, 64, 128 and 192, then 199.
            __builtin_prefetch(lines + size - 1);
        }
        HandOut(pooled, true);
    }
    return view;
}

// The first eight classes seen are remembered, including those without a pooled side. For an
// object at 0x1000 whose pooled side is at 0x1018, the offset 24 is kept and added to later
// objects of that class. Further classes take the full cast on each call.
IPooledView* ViewRegistry::AsPooled(Tarvik::Object* view)
{
    struct Seen
    {
        const Tarvik::Class* klass;
        std::ptrdiff_t offset; // of the pooled side; -1: the class has none
    };
    static std::array<Seen, 8> s_Seen{};
    static std::size_t s_Count = 0;
    if (view == nullptr)
        return nullptr;
    const Tarvik::Class* klass = view->GetClass();
    for (std::size_t i = 0; i < s_Count; ++i)
        if (s_Seen[i].klass == klass)
            return s_Seen[i].offset < 0
                       ? nullptr
                       : reinterpret_cast<IPooledView*>(reinterpret_cast<char*>(view) + s_Seen[i].offset);
    auto* pooled = Tarvik::As<IPooledView>(view);
    if (s_Count < s_Seen.size())
        s_Seen[s_Count++] =
            Seen{klass, pooled == nullptr ? -1 : reinterpret_cast<char*>(pooled) - reinterpret_cast<char*>(view)};
    return pooled;
}

Tarvik::Object* ViewRegistry::Spawn(Tarvik::String* key, ViewFactory make)
{
    if (key == nullptr || make == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(key == nullptr ? "key" : "make");
    // An unknown key gives a null queue and adds nothing to the pool; the queue is made when a
    // view is first released.
    return SpawnFrom(key, make, get_Pool()->FindQueue(key));
}

Tarvik::Object* ViewRegistry::Spawn(Tarvik::String* key, ViewFactory make, KeyedQueue*& queue)
{
    if (key == nullptr || make == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(key == nullptr ? "key" : "make");
    KeyedListMap* pool = get_Pool();
    // Only the owner is checked, not the key, so a caller must keep a separate queue variable for
    // each key.
    if (queue == nullptr || queue->get_Owner() != pool)
        queue = pool->QueueOf(key);
    return SpawnFrom(key, make, queue);
}

Tarvik::Object* ViewRegistry::SpawnFrom(Tarvik::String* key, ViewFactory make, KeyedQueue* queue)
{
    // The pooled side is found once, as the view leaves the pool.
    IPooledView* pooled = nullptr;
    Tarvik::Object* view = TakeFrom(queue, pooled);
    const bool reused = view != nullptr;
    if (!reused)
    {
        view = make(key);
        pooled = AsPooled(view);
    }
    // Also catches a factory that returned null.
    if (pooled == nullptr)
        Tarvik::Throw<Tarvik::InvalidCastException>("A board view must be pooled.");
    // A reused view was already handed out inside TakeFrom; doing it again would call OnReuse
    // twice.
    if (!reused)
        HandOut(pooled, false);
    // The key is set before OnSpawn, so the view can rely on it there. Passing the same key object
    // each time also lets Enqueue skip the pool's lookup on release.
    pooled->set_Key(key);
    pooled->OnSpawn(1);
    return view;
}

bool ViewRegistry::TryGetPrefab(Tarvik::String* key, ZorvaEngine::Object*& prefab)
{
    prefab = nullptr;
    return s_Prefabs != nullptr && key != nullptr && s_Prefabs->TryGetValue(key, prefab);
}

// Tries the pool, then the prefab cache, then the resources. The cast comes from the Create
// template, so this body is shared by all view types.
void* ViewRegistry::CreateObject(Tarvik::String* path, int32_t argument, ViewCast cast)
{
    Tarvik::String* key = KeyOf(path);
    if (key == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("path");
    // TakeFrom has already stamped and readied the view, and it keeps the key it was filed under,
    // so only OnSpawn is left to do.
    if (Tarvik::Object* pooled = TakeFrom(get_Pool(), key))
    {
        void* view = cast(pooled);
        if (view == nullptr)
            Tarvik::Throw<Tarvik::InvalidCastException>();
        Tarvik::Ref<IPooledView>(AsPooled(pooled))->OnSpawn(argument);
        return view;
    }
    if (s_Prefabs == nullptr)
        s_Prefabs = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>>();
    ZorvaEngine::Object* prefab = nullptr;
    // Tests whether an entry exists, not whether the prefab is null, since a failed load is stored
    // as null.
    if (!s_Prefabs->TryGetValue(key, prefab))
    {
        // Cached even when nothing loads: a missing prefab is reported on every attempt, loaded once.
        prefab = ZorvaEngine::Resources::Load(path, Tarvik::TypeOf<PooledView>());
        s_Prefabs->Add(key, prefab);
    }
    if (ZorvaEngine::Object::op_Equality(prefab, nullptr))
        ZorvaEngine::Debug::Log(Tarvik::String::New(key->ToUtf8() + " has no view prefab in the resources"));
    ZorvaEngine::Object* copy = ZorvaEngine::Object::Instantiate(prefab);
    void* view = cast(copy);
    if (view == nullptr)
        Tarvik::Throw<Tarvik::InvalidCastException>();
    IPooledView* pooled = Tarvik::Ref<IPooledView>(AsPooled(copy)).operator->();
    // The same order as in SpawnFrom: stamp, key, then OnSpawn.
    HandOut(pooled, false);
    pooled->set_Key(key);
    pooled->OnSpawn(argument);
    return view;
}

// Folder "Pieces" and name "Red" give "Pieces/Red". A null part counts as empty text, but the
// slash is still written.
Tarvik::String* ViewRegistry::InfoPath(IViewInfo* model)
{
    Tarvik::Ref<IViewInfo> info(model);
    Tarvik::String* folder = info->get_Folder();
    Tarvik::String* name = info->get_Name();
    return Tarvik::String::New((folder == nullptr ? std::string() : folder->ToUtf8()) + "/" +
                               (name == nullptr ? std::string() : name->ToUtf8()));
}

// Kind 1 with value 3 gives a ColouredElement whose ColorId is 3. A new kind needs its own case
// here, as CreateByKind goes through this switch too.
Tarvik::Object* ViewRegistry::CreateOfKind(int32_t kind, int32_t value)
{
    switch (kind)
    {
    case 1:
        return CreateModel<ColouredElement>(value);
    case 9:
        return CreateModel<ElementKind9>(value);
    default:
        Tarvik::Throw<Tarvik::NotSupportedException>(
            ("The view registry makes no model of element kind " + std::to_string(kind)).c_str());
    }
}
} // namespace Game

TARVIK_REGISTER(Game::IPooledView, Game::kGameImage, "Game", "IPooledView")
{
    r.Method("get_Key", &Game::IPooledView::get_Key);
    r.Method("set_Key", &Game::IPooledView::set_Key);
    r.Method("OnSpawn", &Game::IPooledView::OnSpawn);
    r.Method("OnActivate", &Game::IPooledView::OnActivate);
    r.Method("SetParent", &Game::IPooledView::SetParent);
    r.Method("SetLocalPosition", &Game::IPooledView::SetLocalPosition);
}
TARVIK_REGISTER(Game::IViewInfo, Game::kGameImage, "Game", "IViewInfo")
{
    r.Method("get_Folder", &Game::IViewInfo::get_Folder);
    r.Method("get_Name", &Game::IViewInfo::get_Name);
}
TARVIK_REGISTER(Game::ViewRegistry, Game::kGameImage, "Game", "ViewRegistry")
{
    using Game::ViewRegistry;
    // The cast picks the plain overload, as Register is also the name of a template.
    r.Method("Register", static_cast<void (*)(Game::IPooledView*)>(&ViewRegistry::Register));
    r.Method("get_Pool", &ViewRegistry::get_Pool);
    r.Method("SetPool", &ViewRegistry::SetPool);
    r.Method("NewPool", &ViewRegistry::NewPool);
    r.Method("KeyOf", &ViewRegistry::KeyOf);
    r.Method("CreateOfKind", &ViewRegistry::CreateOfKind);
    r.StaticField("s_Pool", &ViewRegistry::s_Pool);
    r.StaticField("s_Prefabs", &ViewRegistry::s_Prefabs);
}
