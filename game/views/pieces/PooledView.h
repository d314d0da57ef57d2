#pragma once
// The component base of every pooled board view (markers, bars, effects, numbers): made from its prefab or
// taken from the view registry's pool, named by its pool key, set up and placed by whoever spawned it, and
// handed back (hidden, kept) for the next use. Views placed in world space stand at (x, y, y): lower items are
// nearer to the camera. A view may be used many times; only Setup prepares it for the next use.

#include "game/util/ViewRegistry.h"

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class PooledView : public ZorvaEngine::MonoBehaviour, public IPooledView
{
    TARVIK_CLASS(PooledView, ZorvaEngine::MonoBehaviour)

public:
    PooledView() = default;

    // The project-wide signal bus, resolved on first use and kept.
    Zorva::Kits::SignalBus* get_Signals();
    // The component's transform, fetched again once the kept one is destroyed.
    ZorvaEngine::Transform* get_CachedTransform();
    Tarvik::Object* get_Data() { return data; }
    void set_Data(Tarvik::Object* value) { data = value; }

    virtual ZorvaEngine::Vector3 get_Position();
    // The game object's name, which is the view's pool key.
    virtual Tarvik::String* get_Name();
    virtual void set_Name(Tarvik::String* name);
    // The spawner's own argument (a boxed flag or number), right after it obtained the view.
    virtual void Setup(Tarvik::Object*) {}
    // World position (x, y, y), whatever z is given.
    virtual void SetPosition(ZorvaEngine::Vector3 position);
    // Re-parents the transform, keeping its world position.
    void SetParent(ZorvaEngine::Transform* parent) override;
    virtual void OnShown() = 0;
    virtual void OnHidden() = 0;
    // Draws the view on the sorting layer at the order, and back on its own; views that draw nothing of
    // their own ignore both.
    virtual void SetSorting(Tarvik::String*, int32_t) {}
    virtual void ResetSorting() {}
    // The game object's active flag, then OnShown or OnHidden.
    void SetActive(bool active);

    Tarvik::String* get_Key() override { return get_Name(); }
    void set_Key(Tarvik::String* key) override { set_Name(key); }
    void OnSpawn(int32_t argument) override { SetActive(argument != 0); }
    void OnActivate(bool active) override { SetActive(active); }
    void SetLocalPosition(ZorvaEngine::Vector3 position) override;
    // A drawn view's tweens of its earlier use end (paths, pauses and fades on its transform would go on
    // moving it in the new one). What Setup prepares for each use is left to Setup.
    void OnReuse() override;

    Zorva::Kits::SignalBus* signals = nullptr;
    ZorvaEngine::Transform* cachedTransform = nullptr;
    // The board model object the view stands for; travels in the view's signals.
    Tarvik::Object* data = nullptr;
};

// A pooled view that lives in its parent's local space and reports taps and presses of its model.
class AttachedView : public PooledView
{
    TARVIK_CLASS(AttachedView, PooledView)

public:
    AttachedView() = default;

    Tarvik::Object* get_Extra() { return extra; }
    void set_Extra(Tarvik::Object* value) { extra = value; }

    // Local position, all three coordinates.
    void SetPosition(ZorvaEngine::Vector3 position) override;
    void SetParent(ZorvaEngine::Transform* parent) override;
    void OnShown() override {}
    void OnHidden() override {}

    virtual void UpdateView() {}
    void Refresh() { UpdateView(); }
    // The view's own sound key; none in the base.
    virtual Tarvik::String* get_SoundKey() { return nullptr; }
    // Plays the view's sound, stopping that sound's source first.
    void PlaySound();
    // ViewTappedSignal of the view's model.
    void FireTapped();
    // ViewPressSignal of the view's model with state 0 (released), 1 (pressed) or 2 (held).
    void FireReleased() { FirePress(0); }
    void FirePressed() { FirePress(1); }
    void FireHeld() { FirePress(2); }

    Tarvik::Object* extra = nullptr;

private:
    void FirePress(int32_t state);
};

// A set of pooled views under keys that goes back to the view registry all at once.
class ViewGroup : public Tarvik::Object
{
    TARVIK_CLASS(ViewGroup, Tarvik::Object)

public:
    ViewGroup() : ViewGroup(nullptr) {}
    explicit ViewGroup(Tarvik::Object* owner);

    // Hands every view back to the registry, then forgets them.
    void ReleaseAll();
    // The map, for filling: a group whose map was never handed out since its last release holds nothing.
    Tarvik::Dictionary<Tarvik::String*, PooledView*>* get_Views()
    {
        m_MayHold = true;
        return views;
    }
    Tarvik::Object* get_Owner() { return owner; }

    // Filled through get_Views() only.
    Tarvik::Dictionary<Tarvik::String*, PooledView*>* views = nullptr;
    Tarvik::Object* owner = nullptr;

private:
    // Kept beside the owner's pointer: ReleaseAll, asked of every unit view handed out again, learns that the
    // group is empty without loading the (cold) map.
    bool m_MayHold = false;
};
} // namespace Game
