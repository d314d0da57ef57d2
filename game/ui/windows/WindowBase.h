#pragma once
// The base of every drawn screen and popup: a component that registers itself under its window id when it
// wakes and leaves the registry when destroyed. Showing plays the show sound, lets the window prepare,
// raises it above its siblings when it asks to be in front and switches its root (and background) on;
// hiding plays the hide sound, lets it clean up, switches them off and raises Hidden. The component's own
// object stays active throughout, so its coroutines (a timed show's hide) keep running. Every window starts
// hidden, whatever its root's state in the prefab; the hide at wake-up is silent.
//
// Each window's root sits directly under its window object and the window objects are siblings under one
// canvas, so raising the root's parent is raising the window, and the registry's sibling order is the draw
// order.

#include "game/ui/windows/IWindow.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Component;
class GameObject;
} // namespace ZorvaEngine

namespace Game
{
class KeyedObjectMap;

class WindowBase : public ZorvaEngine::MonoBehaviour, public IWindow
{
    TARVIK_CLASS(WindowBase, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kShowSound = "window_show";
    static constexpr const char* kHideSound = "window_hide";

    WindowBase() = default;

    // IWindow. The shown flag is the root's own active flag, whatever its parents' state.
    void add_Hidden(Tarvik::Action<>* handler) override { Tarvik::AddHandler(Hidden, handler); }
    void remove_Hidden(Tarvik::Action<>* handler) override { Tarvik::RemoveHandler(Hidden, handler); }
    int32_t get_SiblingIndex() override;
    bool get_IsShown() override;
    void Show() override;
    void Show(Tarvik::Object* args) override;
    // The show, then a hide after the seconds of game time. A later hide or show does not cancel it.
    void ShowFor(float seconds) override;
    void ShowFor(Tarvik::Object* args, float seconds) override;
    void Hide() override;
    void Back() override { Hide(); }

    // The cached length in seconds of the window's animation, looked up again while the cache is 0.
    float get_AnimationLength();

    virtual bool get_BringToFront() { return bringToFront; }
    virtual Tarvik::String* get_ShowSound();
    virtual Tarvik::String* get_HideSound();

    // Engine messages. A window woken without a registry takes the project container's; without either it
    // fails with a null reference before registering.
    void Awake();
    void Start();
    void OnDestroy();

    Tarvik::Enumerator HideAfter(float seconds);

    ZorvaEngine::GameObject* root = nullptr;
    ZorvaEngine::Component* background = nullptr;
    Tarvik::Action<>* Hidden = nullptr;
    bool bringToFront = false;
    bool ready = false;
    KeyedObjectMap* registry = nullptr;
    float animationLength = 0.0f;

protected:
    virtual void OnBeforeShow() {}
    virtual void OnBeforeShow(Tarvik::Object*) {}
    virtual void OnShown() {}
    virtual void OnHiding() {}
    virtual void OnAwake() {}
    virtual void OnStart() {}

private:
    void Reveal();
    float LookUpAnimationLength();
};
} // namespace Game
