/*
 * Carries a pooled view through its uses: OnReuse ends the tweens left on its transform, the
 * setters place it, and SetActive switches the object and calls the matching hook. The base view
 * takes its depth from y in world space, while AttachedView writes local coordinates as given.
 * Attached views report taps and presses as signals that carry their model, sent through the
 * lazily resolved bus. ViewGroup collects views under keys and hands them to the registry
 * together, using a flag to skip the map when nothing can be in it.
 */
#include "game/views/pieces/PooledView.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/pieces/ViewSignals.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

namespace Game
{
Zorva::Kits::SignalBus* PooledView::get_Signals()
{
    // A view that fires no signal does not touch the project container at all.
    if (signals == nullptr)
        signals = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    return signals;
}

ZorvaEngine::Transform* PooledView::get_CachedTransform()
{
    // A destroyed engine object compares equal to null although its pointer is not null, so a
    // plain pointer test would keep returning the dead transform.
    if (ZorvaEngine::Object::op_Equality(cachedTransform, nullptr))
        cachedTransform = get_transform();
    return cachedTransform;
}

ZorvaEngine::Vector3 PooledView::get_Position()
{
    return Tarvik::Ref<ZorvaEngine::Transform>(get_CachedTransform())->get_position();
}

Tarvik::String* PooledView::get_Name()
{
    return Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->get_name();
}

void PooledView::set_Name(Tarvik::String* name)
{
    Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->set_name(name);
}

void PooledView::SetPosition(ZorvaEngine::Vector3 position)
{
    Tarvik::Ref<ZorvaEngine::Transform>(get_CachedTransform())
        ->set_position(ZorvaEngine::Vector3(position.x, position.y, position.y));
}

void PooledView::SetParent(ZorvaEngine::Transform* parent)
{
    Tarvik::Ref<ZorvaEngine::Transform>(get_CachedTransform())->SetParent(parent);
}

void PooledView::SetLocalPosition(ZorvaEngine::Vector3 position)
{
    Tarvik::Ref<ZorvaEngine::Transform>(get_CachedTransform())->set_localPosition(position);
}

void PooledView::OnReuse()
{
    // A headless board view has no transform.
    if (IsNativeObjectAlive())
        Zorva::Kits::TweenKit::Kill(get_CachedTransform());
}

void PooledView::SetActive(bool active)
{
    // The flag changes before the hook runs, so OnShown and OnHidden see the object in its new
    // state. The hook runs on every call, even when the flag already had that value, so hooks must
    // bear repetition.
    Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->SetActive(active);
    if (active)
        OnShown();
    else
        OnHidden();
}

void AttachedView::SetPosition(ZorvaEngine::Vector3 position)
{
    // The given z is kept: (1, 2, 5) stays (1, 2, 5) under the parent, where the base rule would
    // make it (1, 2, 2) in the world.
    Tarvik::Ref<ZorvaEngine::Transform>(get_CachedTransform())->set_localPosition(position);
}

void AttachedView::SetParent(ZorvaEngine::Transform* parent)
{
    Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->SetParent(parent);
}

void AttachedView::PlaySound()
{
    GameAudioManager::PlaySound(get_SoundKey(), 1, 1.0f);
}

void AttachedView::FireTapped()
{
    // Each tap gets its own signal object, so a listener that keeps one does not see it change on
    // the next tap. The target is the model last stored in data, or null if none was set.
    auto* signal = Tarvik::New<ViewTappedSignal>();
    signal->target = data;
    get_Signals()->Fire(signal);
}

void AttachedView::FirePress(int32_t state)
{
    auto* signal = Tarvik::New<ViewPressSignal>();
    signal->target = data;
    signal->state = state;
    get_Signals()->Fire(signal);
}

ViewGroup::ViewGroup(Tarvik::Object* owner)
    : views(Tarvik::New<Tarvik::Dictionary<Tarvik::String*, PooledView*>>()), owner(owner)
{
}

// Relies on get_Views() having raised the flag: a map filled through the views field directly
// would be passed over here.
void ViewGroup::ReleaseAll()
{
    // Asked of every unit view handed out again, whose group is mostly empty.
    if (!m_MayHold)
        return;
    // Lowered before any view is released: a hook that refills the group through get_Views()
    // raises it again, and lowering it afterwards would hide those views from the next release.
    m_MayHold = false;
    if (views->Count() == 0)
        return;
    // Released from a copy: a view's hidden hook may touch the group (and refill it through get_Views).
    auto* released = Tarvik::New<Tarvik::List<PooledView*>>(views->Count());
    for (auto& entry : *views)
        released->Add(entry.value);
    // Emptied before the first Register call, so views added by a hook during the loop stay in the
    // map for the next release instead of being wiped.
    views->Clear();
    for (PooledView* view : *released)
        ViewRegistry::Register(view);
}
} // namespace Game

TARVIK_REGISTER(Game::PooledView, Game::kGameImage, "Game", "PooledView")
{
    using Game::PooledView;
    r.Implements<Game::IPooledView>();
    r.Field("signals", &PooledView::signals);
    r.Field("cachedTransform", &PooledView::cachedTransform);
    r.Field("data", &PooledView::data);
    r.Method("get_Position", &PooledView::get_Position);
    r.Method("get_Name", &PooledView::get_Name);
    r.Method("set_Name", &PooledView::set_Name);
    r.Method("Setup", &PooledView::Setup);
    r.Method("SetPosition", &PooledView::SetPosition);
    r.Method("SetParent", &PooledView::SetParent);
    r.Method("OnShown", &PooledView::OnShown);
    r.Method("OnHidden", &PooledView::OnHidden);
    r.Method("SetSorting", &PooledView::SetSorting);
    r.Method("ResetSorting", &PooledView::ResetSorting);
    r.Method("SetActive", &PooledView::SetActive);
    r.Method("get_Key", &PooledView::get_Key);
    r.Method("set_Key", &PooledView::set_Key);
    r.Method("OnSpawn", &PooledView::OnSpawn);
    r.Method("OnActivate", &PooledView::OnActivate);
    r.Method("SetLocalPosition", &PooledView::SetLocalPosition);
}
TARVIK_REGISTER(Game::AttachedView, Game::kGameImage, "Game", "AttachedView")
{
    using Game::AttachedView;
    r.Field("extra", &AttachedView::extra);
    r.Method("SetPosition", &AttachedView::SetPosition);
    r.Method("SetParent", &AttachedView::SetParent);
    r.Method("UpdateView", &AttachedView::UpdateView);
    r.Method("Refresh", &AttachedView::Refresh);
    r.Method("PlaySound", &AttachedView::PlaySound);
    r.Method("FireTapped", &AttachedView::FireTapped);
    r.Method("FireReleased", &AttachedView::FireReleased);
    r.Method("FirePressed", &AttachedView::FirePressed);
    r.Method("FireHeld", &AttachedView::FireHeld);
}
TARVIK_REGISTER(Game::ViewGroup, Game::kGameImage, "Game", "ViewGroup")
{
    r.Field("views", &Game::ViewGroup::views);
    r.Field("owner", &Game::ViewGroup::owner);
    r.Method("ReleaseAll", &Game::ViewGroup::ReleaseAll);
}
TARVIK_REGISTER(Game::ViewTappedSignal, Game::kGameImage, "Game", "ViewTappedSignal")
{
    r.Field("target", &Game::ViewTappedSignal::target);
}
TARVIK_REGISTER(Game::ViewPressSignal, Game::kGameImage, "Game", "ViewPressSignal")
{
    r.Field("target", &Game::ViewPressSignal::target);
    r.Field("state", &Game::ViewPressSignal::state);
}
